# A dictionary file that is a FIFO (or another file that is no regular file) is refused as a
# dictionary that cannot be opened, without waiting for a writer that never comes.
. "$(dirname "$0")/lib.sh"
printf 'letter\tabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n' > Spelvane.inf
printf 'Ein Wort.\n' > text.tex
printf 'SET UTF-8\n' > plain.aff
printf '1\nWort\n' > plain.dic
mkfifo fifo.aff
cp plain.dic fifo.dic
printf 'SET UTF-8\n' > fdic.aff
mkfifo fdic.dic
for name in fifo fdic; do
    timeout 10 "$SPELVANE" -c -n text.tex -d "./$name" >.stdout 2>.stderr </dev/null
    status=$?
    expect_run 254 "${banner}could not open dictionary ./$name \n"
done
finish
