# Two merges into the same list started together: the second waits for the first and merges
# into its result. A list of the command line that is the result and changes while the merge
# waits for its lock is not merged over.
. "$(dirname "$0")/lib.sh"
command -v flock >/dev/null || skip "no flock(1)"
printf 'alpha\t1\n' > a.twl
printf 'beta\t1\n' > b.twl

# Waits until the process sleeps on a file lock (or two seconds have passed).
wait_for_lock() {
    for _ in $(seq 200); do
        case $(cat "/proc/$1/wchan" 2>/dev/null) in *lock*) return ;; esac
        sleep 0.01
    done
}

for round in 1 2 3; do
    printf 'base\t1\n' > base.twl
    # Holding the lock while both merges start makes them meet at it.
    flock base.twl -c 'touch .held; while [ ! -e .go ]; do sleep 0.01; done' &
    holder=$!
    while [ ! -e .held ]; do sleep 0.01; done
    "$SPELVANE" -m base.twl a.twl >.one </dev/null & one=$!
    "$SPELVANE" -m base.twl b.twl >.two </dev/null & two=$!
    wait_for_lock "$one"
    wait_for_lock "$two"
    touch .go
    wait "$holder"
    wait "$one" || fail "round $round: first merge ended with $?"
    wait "$two" || fail "round $round: second merge ended with $?"
    rm -f .held .go
    sort base.twl > .sorted
    expect_bytes .sorted 'alpha\t1\nbase\t1\nbeta\t1\nend-of-file\t-1\n'
done

printf 'base\t1\nend-of-file\t-1\n' > base.twl
flock base.twl -c 'touch .held; while [ ! -e .go ]; do sleep 0.01; done' &
holder=$!
while [ ! -e .held ]; do sleep 0.01; done
"$SPELVANE" -m a.twl base.twl -l base.twl >.stdout 2>.stderr </dev/null & merge=$!
wait_for_lock "$merge"
printf 'base\t1\ngamma\t1\nend-of-file\t-1\n' > base.twl  # in place, as another program might
touch .go
wait "$holder"
wait "$merge"
status=$?
expect_run 253 "${banner}(base.twl)merging a.twl to base.twl ...\n(a.twl)word list base.twl changed while it was read; not merged \n"
expect_bytes base.twl 'base\t1\ngamma\t1\nend-of-file\t-1\n'
expect_only a.twl b.twl base.twl
finish
