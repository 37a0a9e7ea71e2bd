# An output word list or merge result that is a device node is written into, never replaced;
# a block device is refused. Needs root for mknod.
. "$(dirname "$0")/lib.sh"
[ "$(id -u)" -eq 0 ] || skip "mknod needs root"
mknod null c 1 3 && mknod blk b 240 0 || skip "no device nodes here"
printf 'end_of_file\n' > my.inf
printf 'Hello world.\n' > e.tex
printf 'apple\t2\nend-of-file\t-1\n' > a.twl

run -c -i my.inf -l ./null e.tex
expect_run 0 "${banner}(e.tex(my.inf)start parsing...\n1:1:hello\n1:7:world\n)\n(./null)\n"
[ -c null ] && [ "$(stat -c %t,%T null)" = "1,3" ] || fail "./null is no longer the null device"

run -m a.twl -l ./null
expect_run 0 "${banner}merging a.twl to ./null ...\n(a.twl)(./null reorganizing...\n writing...\n)\n"
[ -c null ] || fail "./null is no longer a device node after the merge"

run -m a.twl -l ./blk
expect_run 254 "${banner}merging a.twl to ./blk ...\n(a.twl)could not open otput library ./blk \n"
[ -b blk ] || fail "./blk is no longer a block device node"
expect_bytes a.twl 'apple\t2\nend-of-file\t-1\n'
expect_only a.twl blk e.tex my.inf null
finish
