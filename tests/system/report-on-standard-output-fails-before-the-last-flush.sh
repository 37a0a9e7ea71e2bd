# A report on standard output whose last line cannot be written, while the final flush finds
# nothing left to write: the run still says that the report is incomplete (one line on
# standard error, 254) and writes no output word list. Standard output is a file with a size
# limit, and the last report line begins one byte before the end of a buffer, which then goes
# out and fails.
. "$(dirname "$0")/lib.sh"
printf 'end_of_file\tx\n' > my.inf

# The text: five words whose lengths move the last report line, then 400 short words; every
# one is reported.
text() {
    local i
    : > e.tex
    for i in 1 2 3 4 5; do
        head -c "$1" /dev/zero | tr '\0' 'p' >> e.tex
        printf '\n' >> e.tex
        shift
    done
    awk 'BEGIN { for (i = 0; i < 400; i++) printf "word%c%c\n", 97 + i % 26, 97 + int(i / 26) }' >> e.tex
}

text 2 2 2 2 2
"$SPELVANE" -c -n -i my.inf e.tex >.full 2>.stderr </dev/null || fail "the run without a limit ended with $?"
block=$(stat -c %o .full)
# The pad words fit the word buffer for buffers of up to 4 KiB.
[ $((block % 1024)) -eq 0 ] && [ "$block" -le 4096 ] || skip "a buffer of $block bytes"
total=$(wc -c < .full)
last=$(tail -n 2 .full | head -n 1 | wc -c)
start=$((total - 2 - last))  # where the last report line begins; ")\n" ends the output
cut=$(( (start / block + 1) * block ))
# The last line must begin one byte before a buffer's end: the pad words take the difference.
more=$((cut - 1 - start))
share=$((more / 5))
text $((2 + share)) $((2 + share)) $((2 + share)) $((2 + share)) $((2 + more - 4 * share))
"$SPELVANE" -c -n -i my.inf e.tex >.full 2>.stderr </dev/null || fail "the run without a limit ended with $?"
total=$(wc -c < .full)
[ $((total - 2 - last)) -eq $((cut - 1)) ] || fail "the last line begins at $((total - 2 - last)), not at $((cut - 1))"

# The buffer that the last line fills goes out in part and fails; nothing is left after it.
# bash counts the limit in KiB.
limit=$((cut - 1024))
(ulimit -f $((limit / 1024)); trap '' XFSZ; exec "$SPELVANE" -c -i my.inf e.tex) >.stdout 2>.stderr </dev/null
status=$?
[ "$status" = 254 ] || fail "status $status, expected 254"
head -c "$limit" .full > .want
cmp -s .want .stdout || fail "standard output is not the report up to the limit"
expect_bytes .stderr 'could not write the report on standard output \n'
expect_only e.tex my.inf
finish
