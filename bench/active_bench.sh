#!/usr/bin/env bash
# Active-character benchmark: the scanner finds the definition of an active character and the
# expansion of its parameter in one step, however many definitions the info file holds. Runs
# the real Spelvane on two generated cases and prints the time of each (best of 3):
#   many: 40 000 `active` entries over 128 characters, 3 definition lines each, and a text
#         with 200 000 uses;
#   one:  one character with a million definition lines and a text with 200 000 uses.
# Usage: bench/active_bench.sh [Spelvane binary] [work directory]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
spelvane=$(realpath "${1:-$here/../build/release/Spelvane}")
work=${2:-$here/../build/release/bench/active-run}
mkdir -p "$work"
cd "$work"
if [ ! -x "$spelvane" ]; then
  echo "active_bench: no Spelvane binary at $spelvane" >&2
  exit 1
fi

python3 - <<'PY'
import random
rng = random.Random(8)
actives = [bytes([c]) for c in range(0x80, 0x100)]
params = b"aou"

with open("many.inf", "wb") as f:
    for i in range(40000):
        f.write(b"active\t" + actives[i % 128] + b"3\n")
        for p in params:
            f.write(bytes([p]) + b" \\" + bytes([p]) + b"@\n")
with open("many.tex", "wb") as f:
    for i in range(200000):
        f.write(b"w" + actives[rng.randrange(128)] + bytes([rng.choice(params)]) + b"rd ")
        if i % 12 == 11:
            f.write(b"\n")

with open("one.inf", "wb") as f:
    f.write(b"active\t~1000000\n")
    letters = b"abcdefghijklmnopqrstuvwxyz"
    for i in range(1000000):
        p = letters[i % 26]
        f.write(bytes([p]) + b" \\~" + bytes([p]) + b"@\n")
with open("one.tex", "wb") as f:
    for i in range(200000):
        f.write(b"w~" + bytes([letters[rng.randrange(26)]]) + b"rd ")
        if i % 12 == 11:
            f.write(b"\n")
PY

for case in many one; do
  best=""
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$spelvane" -c -n -p -P -o /dev/null -i "$case.inf" "$case.tex" >/dev/null
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  printf '%-5s %s ms\n' "$case" "$best"
done
