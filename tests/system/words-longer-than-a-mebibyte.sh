# A word of 2 MiB ends the reading of a word list (253, nothing written) and of an info file
# (status 1), and so does an info file that never ends.
. "$(dirname "$0")/lib.sh"
head -c 2097152 /dev/zero | tr '\0' 'x' > .word
{ printf 'short\t2\n'; cat .word; printf '\t1\n'; } > long.twl
cp long.twl .long.twl
{ printf 'letter '; cat .word; printf '\n'; } > long.inf
printf 'Hello world.\n' > e.tex
printf 'end_of_file\n' > my.inf

run -m long.twl
expect_run 253 "${banner}merging long.twl to long.twl ...\n(long.twlcould not read word list long.twl \n"
cmp -s long.twl .long.twl || fail "long.twl was changed"

run -c -i my.inf e.tex long.twl
expect_run 253 "${banner}(long.twlcould not read word list long.twl \n"

run -c -i long.inf e.tex
expect_run 1 "${banner}(e.tex(long.inf\nWord of more than 1048576 characters; check infofile\n"

run -c -n -i /dev/zero e.tex
expect_run 1 "${banner}(e.tex(/dev/zero\nWord of more than 1048576 characters; check infofile\n"
expect_only e.tex long.inf long.twl my.inf
finish
