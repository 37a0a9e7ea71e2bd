# -j with the text in a FIFO: the report holds every line, with no character column (the text
# is not read a second time, nor opened before the check opens it, so its writer is never cut
# off), standard output carries the report alone and the console goes to standard error. A
# report on standard output that cannot be written still ends with 254.
. "$(dirname "$0")/lib.sh"
command -v mkfifo >/dev/null 2>&1 || skip "no mkfifo"
printf 'end_of_file\n' > my.inf
mkfifo text.tex
(printf 'Ein Tezt,ok.\n' > text.tex) &
writer=$!
run -c -j -n -i my.inf text.tex
wait $writer || fail "the writer of the FIFO failed"
[ "$status" = 0 ] || fail "status $status, expected 0"
expect_bytes .stdout '{"file":"text.tex","line":1,"column":1,"char_column":null,"kind":"unknown_word","code":"unknown_word","word":"ein","message":"ein","suggestions":[]}\n{"file":"text.tex","line":1,"column":5,"char_column":null,"kind":"unknown_word","code":"unknown_word","word":"tezt","message":"tezt","suggestions":[]}\n{"file":"text.tex","line":1,"column":10,"char_column":null,"kind":"punctuation","code":"missing_space","word":null,"message":"missing space after ,","suggestions":[]}\n{"file":"text.tex","line":1,"column":10,"char_column":null,"kind":"unknown_word","code":"unknown_word","word":"ok","message":"ok","suggestions":[]}\n'
head -n 1 .stderr | grep -q '^This is Spelvane ' || fail "no banner on standard error"
[ -w /dev/full ] || finish
printf 'Hello world.\n' > e.tex
"$SPELVANE" -c -j -n -i my.inf e.tex >/dev/full 2>.stderr </dev/null
status=$?
[ "$status" = 254 ] || fail "status $status on /dev/full, expected 254"
tail -n 1 .stderr | grep -qx 'could not write the report on standard output ' ||
  fail "no message on /dev/full"
finish
