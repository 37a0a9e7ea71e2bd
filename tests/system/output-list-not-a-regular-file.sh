# An output word list that is a FIFO or a link the system resolves to no path
# (/proc/self/fd/1) is written into; a link that points nowhere gets its target created and
# stays a link.
. "$(dirname "$0")/lib.sh"
printf 'end_of_file\n' > my.inf
printf 'Hello world.\n' > e.tex
list='hello\t1\nworld\t1\nend-of-file\t-1\n'
progress="${banner}(e.tex(my.inf)start parsing...\n1:1:hello\n1:7:world\n)\n"

mkfifo fifo
timeout 20 cat fifo > .from-fifo &
reader=$!
run -c -i my.inf -l fifo e.tex
wait "$reader"
expect_run 0 "${progress}(fifo)\n"
expect_bytes .from-fifo "$list"
[ -p fifo ] || fail "fifo is no longer a FIFO"

"$SPELVANE" -c -i my.inf -l /proc/self/fd/1 e.tex </dev/null 2>.stderr | cat > .piped
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || fail "status $status through /proc/self/fd/1"
expect_bytes .stderr ''
grep -q '^end-of-file	-1$' .piped || fail "the list did not go through the pipe"

mkdir lists
ln -s lists/words.twl dangling
run -c -i my.inf -l dangling e.tex
expect_run 0 "${progress}(dangling)\n"
[ -L dangling ] || fail "the dangling link was replaced"
expect_bytes lists/words.twl "$list"
expect_only dangling e.tex fifo lists my.inf
finish
