#!/usr/bin/env bash
# Speed of the checker beside other programs on real TeX text, and the cost of loading a big
# word list. With hyperfine (median of COMPARE_RUNS runs after one warm-up, output to /dev/null,
# pinned to one core with taskset when it is there) it times on en-big.tex and de-all.tex of the
# corpus (built when missing): `wc -w` (in the C locale), the checker with -c -n and the report
# to /dev/null, the same on an empty text (its start-up: reading the info file and the word
# lists), the checker without -n with the report and the output word list written to files,
# with -u on the list image beside a single word list (english.svi for english.twl, made by the
# build) and its start-up, bench/split_floor beside the binary (the text split into words at the info file's letters
# and every word hashed, nothing looked up: a floor for any check), and `aspell list
# --mode=tex` when aspell is installed. It prints the medians, MB/s (10^6
# bytes), the ratios checker : wc -w and aspell : checker, and the checker's MB/s without its
# start-up. Then it checks a one-line text with a list of 455 000 words in three orders: random
# with falling counts (as a merged list is written), alphabetical and reverse alphabetical (all
# count 1), and the list image of each with -u: time and peak memory of each. The lists are made once into build/measure/load,
# always the same bytes (seeded), from the system word lists and made-up words.
#
# Usage: bench/compare.sh [Spelvane binary]        (make compare builds the release binary first)
#   COMPARE_RUNS   runs per command (default 5)     COMPARE_CORE  the core (default: the last)
#   COMPARE_FILES  corpus files (default "en-big.tex de-all.tex")
#   SPLIT_FLOOR    the split_floor binary (default: bench/split_floor beside the checker)
#   COMPARE_SET    shipped (default): data/Spelvane.inf and data/german.inf with the built
#                  english.twl and german.twl beside the binary; baseline: bench/baseline.inf
#                  and the baseline lists of bench/measure_env.sh
#   and the variables of bench/measure_env.sh (info file, word lists, corpus), which win.
set -euo pipefail
# shellcheck source=bench/measure_env.sh
source "$(dirname "$0")/measure_env.sh"

binary=${1:-$(default_binary)}
need_binary "$binary"
binary=$(realpath "$binary")
if [ "${COMPARE_SET:-shipped}" = shipped ]; then use_shipped_set "$binary"; fi
command -v hyperfine >/dev/null || { echo "compare: hyperfine is not installed" >&2; exit 1; }
runs=${COMPARE_RUNS:-5}
read -r -a files <<<"${COMPARE_FILES:-en-big.tex de-all.tex}"
need_corpus "${files[@]}"
work=$measure_dir/compare
mkdir -p "$work"
pin_to_core "${COMPARE_CORE:-}"
floor=${SPLIT_FLOOR:-$(dirname "$binary")/bench/split_floor}
echo "checker: $binary; ${pin[*]:-no taskset}; median of $runs runs; log: $work/hyperfine.log"
echo "English: $(default_info en) $(default_lists en); German: $(default_info de) $(default_lists de)"
echo "MB/s: bytes / median; x wc -w and aspell/x: ratios of medians; check_MB/s: start-up taken off"
: >"$work/hyperfine.log"
: >"$work/empty.tex"

# Times the commands given as name/command pairs; prints "name<TAB>median seconds" rows.
timed() {
  local args=()
  while [ $# -gt 0 ]; do args+=(-n "$1" "$2"); shift 2; done
  "${pin[@]}" hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    "${args[@]}" >>"$work/hyperfine.log" 2>&1 ||
    { echo "compare: hyperfine failed:" >&2; tail -5 "$work/hyperfine.log" >&2; exit 1; }
  awk -F, 'NR > 1 { printf "%s\t%s\n", $1, $4 }' "$work/times.csv"
}
q() { printf '%q ' "$@"; }

printf '\n%-13s %9s  %-46s %9s %8s %8s %9s %10s\n' file bytes program median_s MB/s "x wc -w" \
  aspell/x check_MB/s
for name in "${files[@]}"; do
  file=$corpus_dir/$name lang=$(language_of "$name")
  enc=$(case "$name" in *latin1*) echo iso-8859-1 ;; *) echo utf-8 ;; esac)
  read -r -a lists <<<"$(default_lists "$lang")"
  info=$(default_info "$lang")
  commands=("wc -w" "LC_ALL=C wc -w <$(q "$file")"
    "Spelvane -c -n (report to /dev/null)"
    "$(q "$binary" -c -n -i "$info" -o /dev/null "$file" "${lists[@]}")"
    "Spelvane start-up (the same on an empty text)"
    "$(q "$binary" -c -n -i "$info" -o /dev/null "$work/empty.tex" "${lists[@]}")"
    "Spelvane -c (report and word list to files)"
    "$(q "$binary" -c -i "$info" -o "$work/report.out" -l "$work/out.twl" "$file" "${lists[@]}")")
  image=${lists[0]%.twl}.svi
  if [ "${#lists[@]}" = 1 ] && [ -s "$image" ]; then
    commands+=("Spelvane -c -n -u (the list image)"
      "$(q "$binary" -c -n -u -i "$info" -o /dev/null "$file" "$image")"
      "Spelvane -u start-up (on an empty text)"
      "$(q "$binary" -c -n -u -i "$info" -o /dev/null "$work/empty.tex" "$image")")
  fi
  if [ -x "$floor" ]; then
    commands+=("split and hash only (bench/split_floor)" "$(q "$floor" "$info" "$file") >/dev/null")
  fi
  if command -v aspell >/dev/null; then
    commands+=("aspell list --mode=tex --lang=$lang"
      "aspell list --mode=tex --lang=$lang --encoding=$enc <$(q "$file") >/dev/null")
  fi
  timed "${commands[@]}" | awk -F'\t' -v file="$name" -v bytes="$(stat -c %s "$file")" '
    { name[NR] = $1; t[NR] = $2; if ($1 == "wc -w") wc = $2; if ($1 ~ /^aspell/) asp = $2
      if ($1 ~ /^Spelvane start-up/) start = $2; if ($1 ~ /^Spelvane -u start-up/) start_u = $2 }
    END {
      for (i = 1; i <= NR; i++) {
        printf "%-13s %9s  %-46s %9.3f", i == 1 ? file : "", i == 1 ? bytes : "", name[i], t[i]
        if (name[i] !~ /start-up/) printf " %8.1f %8.2f", bytes / 1e6 / t[i], t[i] / wc
        if (name[i] ~ /^Spelvane -c/)
          printf " %9s %10.1f", asp ? sprintf("%.2f", asp / t[i]) : "",
                 bytes / 1e6 / (t[i] - (name[i] ~ / -u / ? start_u : start))
        printf "\n"
      }
    }'
done

# The list-load benchmark.
load=$measure_dir/load
words=455000
if [ ! -s "$load/reverse.twl" ]; then
  mkdir -p "$load"
  echo "making the word lists of $words words in $load..." >&2
  python3 - "$words" "$load" /usr/share/dict/american-english-large \
    /usr/share/dict/british-english-large /usr/share/dict/ngerman <<'EOF'
import os, random, sys
n, out = int(sys.argv[1]), sys.argv[2]
words = set()
for path in sys.argv[3:]:
    if os.path.exists(path):
        with open(path, "rb") as f:
            words.update(w for w in (line.strip().lower() for line in f) if w and b"\t" not in w)
rng = random.Random(455)
syllables = b"a an ar be ca con de di e el en er es ex fi ge ha i in ing is la le li lo ma me mi "\
            b"mo na ne o or pa per pro ra re ri ro sa se ta te ti tion u un".split()
while len(words) < n:
    words.add(b"".join(rng.choice(syllables) for _ in range(rng.randint(2, 6))))
words = sorted(words)
rng.shuffle(words)
words = words[:n]
def write(name, ws, counts):
    with open(os.path.join(out, name), "wb") as f:
        f.writelines(b"%s\t%d\n" % wc for wc in zip(ws, counts))
        f.write(b"end-of-file\t-1\n")
write("random.twl", words, (max(1, 1000000 // r) for r in range(1, n + 1)))
words.sort()
write("alpha.twl", words, [1] * n)
write("reverse.twl", words[::-1], [1] * n)
EOF
fi
for order in random alpha reverse; do
  if [ ! -s "$load/$order.svi" ] || [ "$load/$order.svi" -ot "$binary" ]; then
    "$binary" -b "$load/$order.svi" "$load/$order.twl" >/dev/null
  fi
done
echo "The one line of this text." >"$work/one.tex"
info=$(default_info en)
commands=("no word list" "$(q "$binary" -c -n -i "$info" -o /dev/null "$work/one.tex")")
for order in random alpha reverse; do
  commands+=("$order.twl" "$(q "$binary" -c -n -i "$info" -o /dev/null "$work/one.tex" \
    "$load/$order.twl")")
done
for order in random alpha reverse; do
  commands+=("$order.svi" "$(q "$binary" -c -n -u -i "$info" -o /dev/null "$work/one.tex" \
    "$load/$order.svi")")
done
# Peak resident set of one run, in kB.
peak_kb() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/peak.kb" "$@" >/dev/null && tail -n 1 "$work/peak.kb"
  else
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
  fi
}
printf '\nlist load: Spelvane -c -n on a one-line text with a list of %d words\n' "$words"
printf '%-14s %10s %9s %8s\n' list bytes median_s peak_MB
timed "${commands[@]}" | while IFS=$'\t' read -r name median; do
  list=() bytes=0 use=()
  if [ "$name" != "no word list" ]; then list=("$load/$name") bytes=$(stat -c %s "$load/$name"); fi
  case $name in *.svi) use=(-u) ;; esac
  kb=$(peak_kb "$binary" -c -n "${use[@]}" -i "$info" -o /dev/null "$work/one.tex" "${list[@]}")
  awk -v n="$name" -v b="$bytes" -v t="$median" -v kb="$kb" \
    'BEGIN { printf "%-14s %10d %9.3f %8.1f\n", n, b, t, kb * 1024 / 1e6 }'
done
