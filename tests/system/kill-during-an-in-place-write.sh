# A list with two names (hard links) is written in place. A merge into it that is killed (KILL
# or TERM) at any moment, also just as it begins to write into the list, leaves a list that
# reads whole under both names: the old or the new one. A killed run may leave the finished
# copy of the new list beside it; the next run that reads the list completes the copy first,
# says so, and leaves nothing else behind.
. "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || skip "python3 is not installed"
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "w%07d\t%d\n", i, i % 5 + 1 }' > big.twl
ln big.twl other.twl
cp big.twl .original
"$SPELVANE" -m big.twl -l .whole >/dev/null </dev/null || fail "the whole merge failed"
start=$(date +%s%N)
"$SPELVANE" -m .whole -l .again >/dev/null </dev/null || fail "the second merge failed"
took=$(( ($(date +%s%N) - start) / 1000000 ))
# kill_at_first_write SIGNAL: starts the merge and sends the signal as soon as it writes into
# the list's file (inotify), which is when the copy into the old file begins.
kill_at_first_write() {
    python3 - "$1" "$SPELVANE" <<'PYTHON'
import ctypes, os, signal, subprocess, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
if fd < 0 or libc.inotify_add_watch(fd, b"big.twl", 0x2) < 0:  # IN_MODIFY
    sys.exit(3)
run = subprocess.Popen([sys.argv[2], "-m", "big.twl"], stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL)
os.read(fd, 4096)
run.send_signal(getattr(signal, "SIG" + sys.argv[1]))
run.wait()
PYTHON
}
# check STEP: both names read whole, the old or the new list, with nothing else beside them,
# after a run that reads the list (and completes what the killed run left).
check() {
    "$SPELVANE" -m big.twl -l .read >.stdout 2>.stderr </dev/null || fail "$1: the list cannot be read"
    cmp -s big.twl .original || cmp -s big.twl .whole || fail "$1: big.twl is neither the old nor the new list"
    [ big.twl -ef other.twl ] || fail "$1: the two names are no longer one file"
    [ "$(ls -1 | tr '\n' ' ')" = "big.twl other.twl " ] || fail "$1: left behind: $(ls -1 | tr '\n' ' ')"
    cat .original > big.twl
}
for sig in KILL TERM KILL KILL TERM KILL KILL KILL; do
    kill_at_first_write "$sig"
    check "at the first write ($sig)"
done
signals=(TERM KILL)
for step in $(seq 1 20); do
    sig=${signals[$((step % 2))]}
    "$SPELVANE" -m big.twl >/dev/null </dev/null &
    pid=$!
    sleep "$(awk -v t="$took" -v s="$step" 'BEGIN { printf "%.3f", t * s / 20 / 1000 * 1.2 }')"
    kill -s "$sig" "$pid" 2>/dev/null
    wait "$pid"
    check "step $step ($sig)"
done
finish
