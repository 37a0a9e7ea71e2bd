# A merge waits for the lock on its result while another program renames a new list over
# it and holds the lock of the new one: when the old lock comes free, the merge sees that the
# name no longer leads to what it locked, waits for the new list's lock, and merges into
# what the other program left there.
. "$(dirname "$0")/lib.sh"
command -v flock >/dev/null || skip "no flock(1)"
printf 'alpha\t1\n' > a.twl
printf 'base\t1\nend-of-file\t-1\n' > base.twl

# Waits until the process sleeps on a file lock (or two seconds have passed).
wait_for_lock() {
    for _ in $(seq 200); do
        case $(cat "/proc/$1/wchan" 2>/dev/null) in *lock*) return ;; esac
        sleep 0.01
    done
}

flock base.twl -c 'touch .held; while [ ! -e .go ]; do sleep 0.01; done' &
old=$!
while [ ! -e .held ]; do sleep 0.01; done
"$SPELVANE" -m base.twl a.twl >.stdout 2>.stderr </dev/null & merge=$!
wait_for_lock "$merge"

# The new list, locked by its writer, which changes it once more before it lets go.
printf 'base\t1\nnew\t1\nend-of-file\t-1\n' > .new.twl
flock .new.twl -c 'touch .held-new; while [ ! -e .go-new ]; do sleep 0.01; done
    printf "base\t1\nnew\t1\nlate\t1\nend-of-file\t-1\n" > base.twl' &
new=$!
while [ ! -e .held-new ]; do sleep 0.01; done
mv .new.twl base.twl
touch .go
wait "$old"
wait_for_lock "$merge"
touch .go-new
wait "$new"
wait "$merge"
status=$?
expect_run 0 "${banner}(a.twl)merging base.twl to base.twl ...\n(base.twl)(base.twl reorganizing...\n writing...\n)\n"
sort base.twl > .sorted
expect_bytes .sorted 'alpha\t1\nbase\t1\nend-of-file\t-1\nlate\t1\nnew\t1\n'
expect_only a.twl base.twl
finish
