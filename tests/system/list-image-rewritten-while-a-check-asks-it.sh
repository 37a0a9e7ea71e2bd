# A check run that asks a mapped list image is not harmed when -b writes a new image under the
# same name meanwhile, also when the image has another name (a hard link): the image is
# replaced by a new file, so the running check keeps asking the old one, and so does the
# other name.
. "$(dirname "$0")/lib.sh"
printf 'letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n' > Spelvane.inf
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "w%05d\t1\n", i; print "alpha\t1" }' > big.twl
printf 'beta\t1\n' > small.twl
"$SPELVANE" -b img.svi big.twl >/dev/null </dev/null || fail "the first image was not made"
ln img.svi other.svi
cp img.svi .old
mkfifo text.tex
timeout 20 "$SPELVANE" -c -n -P -u text.tex img.svi >.stdout 2>.stderr </dev/null &
pid=$!
# The open of the FIFO for writing returns once the run opens its text: by then the image is
# mapped.
timeout 20 bash -c 'exec 3>text.tex; "$1" -b img.svi small.twl >/dev/null </dev/null &&
                   printf "alpha beta\n" >&3' _ "$SPELVANE" || fail "the second image was not made"
wait "$pid"
status=$?
expect_run 0 "${banner}(img.svi)(text.tex(Spelvane.inf)start parsing...\n1:7:beta\n)\n"
cmp -s other.svi .old || fail "the other name of the image does not keep the old image"
cmp -s img.svi other.svi && fail "img.svi is not the new image"
finish
