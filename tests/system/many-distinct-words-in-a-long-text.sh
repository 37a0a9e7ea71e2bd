# A text of a few megabytes with hundreds of thousands of distinct words, which fill every set
# of the table of recent words many times over, and unknown words that come back again and
# again: the report holds every unknown word at its place, each time it stands in the text,
# and nothing of the known ones. With -d, the words that the dictionary knows drop out of the
# report and nothing else changes.
. "$(dirname "$0")/lib.sh"

# Line i (from 0) holds a known word, an unknown word that comes back later on the line and
# every 40000 lines, a word of the dictionary every 7th line, and another known word; words of
# four letters behind their prefix.
awk -v n=150000 'function code(i,  s, k) {
        s = ""
        for (k = 0; k < 4; k++) { s = substr("abcdefghijklmnopqrstuvwxyz", i % 26 + 1, 1) s; i = int(i / 26) }
        return s
    }
    BEGIN {
        for (i = 0; i < n; i++) {
            u = "ua" code(i % 40000)
            d = i % 7 == 0 ? " da" code(i % 1000) : ""
            print "ka" code(i) " " u d " ka" code((i * 7919) % n) " " u > "e.tex"
            print "ka" code(i) "\t1" > "known.twl"
            # The report without the dictionary, and with it.
            again = i % 7 == 0 ? 29 : 22
            print i + 1 ":8:" u > ".plain"
            if (d != "") print i + 1 ":15:" substr(d, 2) > ".plain"
            print i + 1 ":" again ":" u > ".plain"
            print i + 1 ":8:" u "\n" i + 1 ":" again ":" u > ".asked"
        }
        for (i = 0; i < 1000; i++) dic = dic "da" code(i) "\n"
        printf "1000\n%s", dic > "tiny.dic"
        printf "SET UTF-8\n" > "tiny.aff"
    }'
printf 'end_of_file\tx\n' > Spelvane.inf
[ "$(wc -c < e.tex)" -gt 3000000 ] || fail "the text is shorter than meant"

opened="(e.tex(Spelvane.inf)start parsing...\n"
run -c -n -p -P e.tex known.twl
expect_run 0 "${banner}(known.twl)${opened}$(sed 's/%/%%/g' .plain)\n)\n"

run -c -n -p -P -d "$work/tiny" e.tex known.twl
expect_run 0 "${banner}(known.twl)($work/tiny)${opened}$(sed 's/%/%%/g' .asked)\n)\n"
finish
