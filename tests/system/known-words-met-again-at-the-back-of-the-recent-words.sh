# Known words met again after as many others as the table of recent words keeps in a set:
# groups of 16384 words, each group twice in the same order, so that a word whose set holds
# four of its group is found in the last place of that set, for every set of the table in one
# group or another. Nothing is reported, and nothing is read or written outside the table.
. "$(dirname "$0")/lib.sh"

awk -v groups=40 -v m=16384 'function code(i,  s, k) {
        s = ""
        for (k = 0; k < 5; k++) { s = substr("abcdefghijklmnopqrstuvwxyz", i % 26 + 1, 1) s; i = int(i / 26) }
        return s
    }
    BEGIN {
        for (g = 0; g < groups; g++) {
            for (w = 0; w < m; w++) print "k" code(g * m + w) "\t1" > "known.twl"
            for (round = 0; round < 2; round++) {
                for (w = 0; w < m; w += 8) {
                    line = "k" code(g * m + w)
                    for (k = 1; k < 8; k++) line = line " k" code(g * m + w + k)
                    print line > "e.tex"
                }
            }
        }
    }'
printf 'end_of_file\tx\n' > Spelvane.inf
[ "$(wc -c < e.tex)" -gt 7000000 ] || fail "the text is shorter than meant"

run -c -n -p -P e.tex known.twl
expect_run 0 "${banner}(known.twl)(e.tex(Spelvane.inf)start parsing...\n)\n"
finish
