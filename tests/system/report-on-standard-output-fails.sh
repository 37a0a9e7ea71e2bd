# A report on standard output that cannot be written ends like a failing -o file: one line on
# standard error and 254; no output word list is written.
. "$(dirname "$0")/lib.sh"
[ -w /dev/full ] || skip "no /dev/full"
printf 'end_of_file\n' > my.inf
printf 'Hello world.\n' > e.tex
"$SPELVANE" -c -i my.inf e.tex >/dev/full 2>.stderr </dev/null
status=$?
[ "$status" = 254 ] || fail "status $status, expected 254"
expect_bytes .stderr 'could not write the report on standard output \n'
expect_only e.tex my.inf
finish
