# With follow_inputs, an \input that names a FIFO is not followed: the check neither waits for
# a writer nor takes its bytes, and the command gets the line of an input that is not found.
. "$(dirname "$0")/lib.sh"
printf 'letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\nfollow_inputs\tyes\ndocument_words\tyes\n' > Spelvane.inf
printf 'word\t1\n' > words.twl
printf 'word \\input{chapter} word\n' > main.tex
mkfifo chapter.tex
timeout 10 "$SPELVANE" -c -n -i ./Spelvane.inf main.tex words.twl >.stdout 2>.stderr </dev/null
status=$?
[ "$status" = 0 ] || fail "status $status, expected 0"
grep -q '^1:6:input file chapter not found$' .stdout || fail "no line for the FIFO: $(cat .stdout)"
finish
