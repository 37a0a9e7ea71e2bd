#!/usr/bin/env bash
# Two checker binaries timed in turns on the large corpus texts: every round runs OLD and then
# NEW once on each text (-c -n with the shipped info file and word list, and the same with -u
# and the list image), pinned to one core; at the end the median and the minimum processor
# time (user and system) of each, and NEW's median as a share of OLD's. Runs in turns meet
# the same load of a shared machine. With OLD_NEW_IR=1 the instructions of one run of each
# are counted with cachegrind too (valgrind), which no load changes.
#
# Usage: bench/old_new_turns.sh OLD NEW
#   OLD_NEW_ROUNDS  rounds (default 15)     OLD_NEW_CORE  the core (default: the last)
#   OLD_NEW_DATA    english.twl, german.twl and their .svi (default: the data folder beside OLD)
#   OLD_NEW_CORPUS  the folder of en-big.tex and de-all.tex (default $SPELVANE_CORPUS, else ../corpus beside the work tree)
set -euo pipefail

old=$(realpath "${1:?usage: old_new_turns.sh OLD NEW}")
new=$(realpath "${2:?usage: old_new_turns.sh OLD NEW}")
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${OLD_NEW_DATA:-$(dirname "$old")/data}
corpus=${OLD_NEW_CORPUS:-${SPELVANE_CORPUS:-$(cd "$(dirname "$0")/../.." && pwd)/corpus}}
rounds=${OLD_NEW_ROUNDS:-15}
core=${OLD_NEW_CORE:-$(($(nproc) - 1))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The processor time of one run in microseconds.
cpu_us() {
  local TIMEFORMAT='%3U %3S' user system
  read -r user system < <({ time taskset -c "$core" "$@" >/dev/null 2>&1 || true; } 2>&1)
  awk -v u="$user" -v s="$system" 'BEGIN {printf "%d", (u + s) * 1e6}'
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

printf '%-12s %-6s %10s %10s %10s %10s %8s\n' text set old_med_ms new_med_ms old_min_ms \
  new_min_ms new/old
for f in en-big.tex de-all.tex; do
  [ -s "$corpus/$f" ] || { echo "no $corpus/$f" >&2; continue; }
  cp "$corpus/$f" "$work/$f"
  if [ "${f#de}" != "$f" ]; then
    info=$repo/data/german.inf list=$data/german.twl image=$data/german.svi
  else
    info=$repo/data/Spelvane.inf list=$data/english.twl image=$data/english.svi
  fi
  for set in list image; do
    if [ "$set" = list ]; then args=("$list"); else args=(-u "$image"); fi
    : >"$work/old.t"
    : >"$work/new.t"
    for ((r = 0; r < rounds; r++)); do
      for b in old new; do
        binary=$old
        [ "$b" = new ] && binary=$new
        (cd "$work" && cpu_us "$binary" -c -n "$f" -o "$b.out" -i "$info" "${args[@]}") >>"$work/$b.t"
        echo >>"$work/$b.t"
      done
    done
    om=$(median <"$work/old.t")
    nm=$(median <"$work/new.t")
    omin=$(sort -n "$work/old.t" | head -1)
    nmin=$(sort -n "$work/new.t" | head -1)
    awk -v f="$f" -v s="$set" -v om="$om" -v nm="$nm" -v a="$omin" -v b="$nmin" 'BEGIN {
      printf "%-12s %-6s %10.1f %10.1f %10.1f %10.1f %8.3f\n", f, s, om / 1e3, nm / 1e3,
        a / 1e3, b / 1e3, nm / om }'
    if [ "${OLD_NEW_IR:-0}" = 1 ] && command -v valgrind >/dev/null; then
      for b in old new; do
        binary=$old
        [ "$b" = new ] && binary=$new
        ir=$(cd "$work" && valgrind --tool=cachegrind --cache-sim=no \
               --cachegrind-out-file=/dev/null "$binary" -c -n "$f" -o "$b.out" -i "$info" \
               "${args[@]}" 2>&1 >/dev/null | awk '/I *refs/ {gsub(",", "", $4); print $4}')
        echo "  $b instructions: $ir"
      done
    fi
  done
done
