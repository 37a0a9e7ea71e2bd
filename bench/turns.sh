#!/usr/bin/env bash
# The side-by-side comparison of bench/compare.sh, taken in turns: every round runs `wc -w`,
# the checker with -c -n and the shipped word list, the same with -u and its list image, the
# checker without -n (report and output word list to files) and aspell (when installed) once
# each, one after the other, pinned to one core; after TURNS_ROUNDS rounds it prints the
# minimum and the median of each, and the ratios of the medians. On a machine shared with
# others, whose load comes and goes over seconds, runs taken in turns meet the same load, where
# hyperfine's runs of one command after the other meet different loads for each command.
#
# Usage: bench/turns.sh [Spelvane binary]          (the shipped set, as COMPARE_SET=shipped)
#   TURNS_ROUNDS   rounds (default 15)      TURNS_CORE   the core (default: the last)
#   TURNS_FILES    corpus files (default "en-big.tex de-all.tex")
#   TURNS_CLOCK    wall (default): the time from start to end; cpu: the processor time that
#                  the command used (user and system, to the millisecond), which leaves out
#                  the time that other users of a shared machine held the core
#   and the variables of bench/measure_env.sh (info file, word lists, corpus), which win.
set -euo pipefail
# shellcheck source=bench/measure_env.sh
source "$(dirname "$0")/measure_env.sh"

binary=$(realpath "${1:-$(default_binary)}")
need_binary "$binary"
use_shipped_set "$binary"
rounds=${TURNS_ROUNDS:-15}
read -r -a files <<<"${TURNS_FILES:-en-big.tex de-all.tex}"
need_corpus "${files[@]}"
work=$measure_dir/turns
mkdir -p "$work"
pin_to_core "${TURNS_CORE:-}"

clock=${TURNS_CLOCK:-wall}
case $clock in wall | cpu) ;; *) echo "TURNS_CLOCK is wall or cpu, not $clock" >&2; exit 2 ;; esac

# Microseconds that one run of the command takes on the clock, its output thrown away.
seconds() {
  local TIMEFORMAT='%3R %3U %3S' real user system
  read -r real user system < <({ time "${pin[@]}" "$@" >/dev/null 2>&1 || true; } 2>&1)
  if [ "$clock" = wall ]; then
    awk -v r="$real" 'BEGIN {printf "%d", r * 1e6}'
  else
    awk -v u="$user" -v s="$system" 'BEGIN {printf "%d", (u + s) * 1e6}'
  fi
}

echo "checker: $binary; ${pin[*]:-no taskset}; $rounds rounds in turns; $clock clock"
printf '%-12s %-44s %9s %9s %9s %9s\n' file program min_s median_s "x wc -w" aspell/x
for f in "${files[@]}"; do
  lang=$(language_of "$f")
  text=$corpus_dir/$f
  info=$(default_info "$lang")
  read -r -a lists <<<"$(default_lists "$lang")"
  image=${lists[0]%.twl}.svi
  names=("wc -w" "Spelvane -c -n (report to /dev/null)" "Spelvane -c -n -u (the list image)"
         "Spelvane -c (report and word list to files)")
  commands=("env LC_ALL=C wc -w $text"
            "$binary -c -n -i $info -o /dev/null $text ${lists[*]}"
            "$binary -c -n -u -i $info -o /dev/null $text $image"
            "$binary -c -i $info -o $work/report.out -l $work/found.twl $text ${lists[*]}")
  if command -v aspell >/dev/null; then
    names+=("aspell list --mode=tex --lang=$lang")
    commands+=("sh -c 'aspell list --mode=tex --lang=$lang < $text'")
  fi
  declare -a times=()
  for ((r = 0; r < rounds; r++)); do
    for i in "${!commands[@]}"; do
      times[i]+="$(eval "seconds ${commands[i]}") "
    done
  done
  declare -a mins=() medians=()
  for i in "${!commands[@]}"; do
    read -r mins[i] medians[i] < <(tr ' ' '\n' <<<"${times[i]}" | grep . | sort -n |
      awk '{v[NR] = $1} END {print v[1], v[int((NR + 1) / 2)]}')
  done
  last=$((${#commands[@]} - 1))
  for i in "${!commands[@]}"; do
    ratio=$(awk -v a="${medians[i]}" -v w="${medians[0]}" 'BEGIN {printf "%.2f", a / w}')
    versus=""
    if [ "${names[last]%% *}" = aspell ] && [ "$i" -gt 0 ] && [ "$i" -lt "$last" ]; then
      versus=$(awk -v a="${medians[last]}" -v c="${medians[i]}" 'BEGIN {printf "%.2f", a / c}')
    fi
    printf '%-12s %-44s %9.4f %9.4f %9s %9s\n' "$f" "${names[i]}" \
      "$(awk -v m="${mins[i]}" 'BEGIN {print m / 1e6}')" \
      "$(awk -v m="${medians[i]}" 'BEGIN {print m / 1e6}')" "$ratio" "$versus"
  done
  unset times mins medians
done
