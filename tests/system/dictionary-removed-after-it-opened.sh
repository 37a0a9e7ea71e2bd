# The dictionary's files are read when it opens, before the text: removing them afterwards,
# while the run waits for its text (a FIFO) or reads it, changes nothing in the report.
. "$(dirname "$0")/lib.sh"
printf 'letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n' > Spelvane.inf
printf 'SET UTF-8\n' > plain.aff
printf '2\nWort\nEin\n' > plain.dic
mkfifo text.tex
timeout 20 "$SPELVANE" -c -n text.tex -d ./plain >.stdout 2>.stderr </dev/null &
pid=$!
# The open of the FIFO for writing returns once the run opens it as its text: by then the
# dictionary has opened.
timeout 20 bash -c "exec 3>text.tex; rm plain.aff plain.dic; printf 'Ein Wort Fehler.\n' >&3"
wait "$pid"
status=$?
expect_run 0 "${banner}(./plain)(text.tex(Spelvane.inf)start parsing...\n1:10:fehler\n)\n"
finish
