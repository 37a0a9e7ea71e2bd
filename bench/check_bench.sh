#!/usr/bin/env bash
# Check-run benchmark: generates a LaTeX-like text, a word list and an info file, runs the real
# Spelvane on them and prints MB/s (best of 3 runs) and peak memory, then checks a text ten
# times larger once to show that memory does not grow with the text.
# Usage: bench/check_bench.sh [Spelvane binary] [work directory]
#   CHECK_BENCH_GB=1 also checks a text of 1 GB (generating it takes a few minutes, once).
#   CHECK_BENCH_QUICK=1 checks one text of 1 MB once: a quick run that only shows it works.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
spelvane=$(realpath "${1:-$here/../build/release/Spelvane}")
work=${2:-$here/../build/release/bench/check-run}
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"

if [ ! -x "$spelvane" ]; then
  echo "check_bench: no Spelvane binary at $spelvane" >&2
  exit 1
fi

# The text of the given size, made once; the generator writes the word list and the info file
# each time, always the same bytes. Beside the text: the number of unknown words placed in it.
make_text() {
  local bytes=$1 name=$2
  if [ ! -s "$name" ] || [ ! -s "$name.unknown" ] || [ ! -s words.twl ] ||
     [ "$here/make_check_input.py" -nt "$name" ]; then
    echo "generating $name ($bytes bytes)..." >&2
    python3 "$here/make_check_input.py" . --text-bytes "$bytes" --text-name "$name" \
      >"$name.unknown"
  fi
}

now_ns() { date +%s%N; }

# One check run; sets run_s (wall seconds) and run_kb (peak resident set).
check_once() {
  local text=$1 report=$2
  local start end status=0
  start=$(now_ns)
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o peak.kb "$spelvane" -c -n -o "$report" "$text" -i bench.inf words.twl \
      >stdout.log 2>stderr.log || status=$?
  else
    python3 -c 'import resource, subprocess, sys
status = subprocess.call(sys.argv[2:], stdout=open("stdout.log", "w"), stderr=open("stderr.log", "w"))
open(sys.argv[1], "w").write("%d\n" % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
sys.exit(status)' peak.kb "$spelvane" -c -n -o "$report" "$text" -i bench.inf words.twl ||
      status=$?
  fi
  end=$(now_ns)
  if [ "$status" -ne 0 ] || [ -s stderr.log ]; then
    echo "check_bench: Spelvane ended with status $status on $text" >&2
    cat stdout.log stderr.log >&2
    exit 1
  fi
  run_s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
  run_kb=$(tail -n 1 peak.kb)
}

# Checks the text `runs` times and prints one row: bytes, best wall time, MB/s, peak memory
# (MB are 10^6 bytes).
bench_text() {
  local text=$1 runs=$2 best="" best_kb=0 i
  for ((i = 0; i < runs; i++)); do
    check_once "$text" /dev/null
    if [ -z "$best" ] || awk -v a="$run_s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$run_s
    fi
    [ "$run_kb" -gt "$best_kb" ] && best_kb=$run_kb
  done
  local bytes
  bytes=$(stat -c %s "$text")
  best_s=$best
  awk -v t="$text" -v n="$bytes" -v s="$best" -v kb="$best_kb" -v r="$runs" -v u="$startup_s" \
    'BEGIN { printf "%-16s %11d %9.3f %9.1f %9.1f %9.1f %6d\n", t, n, s, n / 1e6 / s,
             n / 1e6 / (s - u), kb * 1024 / 1e6, r }'
}

texts=("text-10MB.tex:10000000:3" "text-100MB.tex:100000000:1")
if [ "${CHECK_BENCH_GB:-0}" = 1 ]; then texts+=("text-1GB.tex:1000000000:1"); fi
startup_runs=3
if [ "${CHECK_BENCH_QUICK:-0}" = 1 ]; then
  texts=("text-1MB.tex:1000000:1")
  startup_runs=1
fi
for t in "${texts[@]}"; do
  IFS=: read -r name bytes runs <<<"$t"
  make_text "$bytes" "$name"
done

words=$(grep -c -v '^end-of-file' words.twl)
echo "check run: Spelvane -c -n -o /dev/null <text> -i bench.inf words.twl"
echo "word list: $words words, $(stat -c %s words.twl) bytes; work directory $work"
# Start-up: the same run on an empty text, which only loads the word list and the info file.
: >empty.tex
startup_s=0
bench_text empty.tex "$startup_runs" >/dev/null
startup_s=$best_s
echo "start-up (empty text, best of $startup_runs): ${startup_s} s"
echo "MB/s: text bytes / best wall time; check_MB/s: the same with the start-up subtracted"
printf '%-16s %11s %9s %9s %9s %9s %6s\n' text bytes best_s MB/s check_MB/s peak_MB runs
for t in "${texts[@]}"; do
  IFS=: read -r name bytes runs <<<"$t"
  bench_text "$name" "$runs"
done

# The report must list every unknown word placed; if it lists none the scanner is not at work.
first=${texts[0]%%:*}
check_once "$first" report.out
lines=$(wc -l <report.out)
echo "report on $first: $lines lines; unknown words placed: $(cat "$first.unknown")"
if [ "$lines" -eq 0 ]; then
  echo "check_bench: the report is empty: the check run does not find words yet" >&2
  exit 1
fi
