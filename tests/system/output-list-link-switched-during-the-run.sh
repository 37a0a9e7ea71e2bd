# The output word list is a link to a harmless list, switched while the run reads its text to
# point at the text, the info file or a word list of the run: the output list is never written
# over an input. The target is checked again when the list is put in place, and the run
# refuses. The text is a FIFO, so that the switch falls after the check at the start.
. "$(dirname "$0")/lib.sh"
printf 'ein\t1\n' > known.twl
printf 'letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n' > Spelvane.inf
printf 'old\t1\n' > harmless.twl
mkfifo text.tex
for input in known.twl Spelvane.inf text.tex; do
    rm -f out.twl
    ln -s harmless.twl out.twl
    [ -p "$input" ] || cp "$input" .before
    timeout 20 "$SPELVANE" -c -P -l out.twl text.tex known.twl >.stdout 2>.stderr </dev/null &
    pid=$!
    # The open of the FIFO for writing returns once the run opens its text: by then the check
    # of the outputs against the inputs at the start is over.
    timeout 20 bash -c 'exec 3>text.tex; ln -sfn "$1" out.twl; printf "Ein Wort.\n" >&3' _ "$input"
    wait "$pid"
    status=$?
    expect_run 255 "${banner}(known.twl)(text.tex(Spelvane.inf)start parsing...\n1:5:wort\n)\noutput word list out.twl is an input of the run; aborting...\n"
    [ -p "$input" ] || cmp -s "$input" .before || fail "$input was written over"
    expect_bytes harmless.twl 'old\t1\n'
done
finish
