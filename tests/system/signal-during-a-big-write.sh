# A merge of a big list that is ended by TERM, HUP or KILL at any moment leaves the list as it
# was or complete, and nothing else beside it.
. "$(dirname "$0")/lib.sh"
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "w%07d\t%d\n", i, i % 5 + 1 }' > big.twl
cp big.twl .original
# One whole merge shows how long a run takes here; the signals fall across that time.
start=$(date +%s%N)
"$SPELVANE" -m big.twl -l .whole >/dev/null </dev/null || fail "the whole merge failed"
took=$(( ($(date +%s%N) - start) / 1000000 ))
signals=(TERM HUP KILL)
for step in $(seq 1 9); do
    sig=${signals[$((step % 3))]}
    "$SPELVANE" -m big.twl >/dev/null </dev/null &
    pid=$!
    sleep "$(awk -v t="$took" -v s="$step" 'BEGIN { printf "%.3f", t * s / 10 / 1000 }')"
    kill -s "$sig" "$pid" 2>/dev/null
    wait "$pid"
    cmp -s big.twl .original || cmp -s big.twl .whole || fail "step $step ($sig): big.twl is neither the old nor the new list"
    [ "$(ls -1 | tr '\n' ' ')" = "big.twl " ] || fail "step $step ($sig): left behind: $(ls -1 | tr '\n' ' ')"
    cp .original big.twl
done
finish
