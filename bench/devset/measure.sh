#!/usr/bin/env bash
# Measures the checker on the development set (real LaTeX projects, see
# shared/devdocs/README.md): report lines by kind per 1000 words of prose, typo recall, and the
# same figures for aspell, hunspell and cspell on the same files, in one run.
#
# usage: bench/devset/measure.sh [-b BINARY] [-l LISTDIR] [-i INFODIR] [-s DEVDOCS] [-w WORKDIR]
#                                [-n TYPOS_PER_FILE] [-r SEED] [-j JOBS] [-P]
#   -b  the checker (default build/release/Spelvane)
#   -l  the folder of english.twl and german.twl (default: data/ beside the binary)
#   -i  the folder of Spelvane.inf and german.inf (default: data/ of this work tree)
#   -s  the extracted development set (default $SPELVANE_DEVDOCS, else ../devdocs beside the work tree; made by shared/devdocs/extract.sh)
#   -w  the folder for reports and tables (default: a new folder under /tmp); kept
#   -n  typos put into each prose file (default 20), -r the seed (default 1)
#   -j  programs run at once (default 4), -P  leave the peers out
#
# Every prose file of <lang>.list is checked in its own folder, as its author would check it:
#   English: Spelvane -c -n -f -i Spelvane.inf FILE english.twl
#   German:  Spelvane -c -n -f -i german.inf FILE german.twl english.twl -d de_DE   (de+en)
#            Spelvane -c -n -f -i german.inf FILE german.twl -d de_DE               (de)
# and each main document of <lang>.mains the same way. Then one typo (deletion, insertion,
# keyboard-neighbour substitution or transposition) goes into each of up to N prose words per
# file that the clean run accepted, one a line, in a copy of the project under WORKDIR/tree;
# the copy is checked in place, and a typo counts as found when an unknown-word line lands on
# its line and covers it (for the peers, which print words only: when they print the typo,
# which occurs nowhere else in the file). Peers: aspell list --mode=tex, hunspell -l -t
# (en_US / de_DE), cspell lint (language "en", German "de,en" with @cspell/dict-de-de).
# The tables go to WORKDIR/tables.md and standard output.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)

binary=$top/build/release/Spelvane lists="" infos=$top/data devdocs=${SPELVANE_DEVDOCS:-$top/../devdocs} work=""
per_file=20 seed=1 jobs=4 peers=1
while getopts b:l:i:s:w:n:r:j:P opt; do
  case $opt in
    b) binary=$OPTARG ;; l) lists=$OPTARG ;; i) infos=$OPTARG ;; s) devdocs=$OPTARG ;;
    w) work=$OPTARG ;; n) per_file=$OPTARG ;; r) seed=$OPTARG ;; j) jobs=$OPTARG ;;
    P) peers=0 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
[ -x "$binary" ] || { echo "measure: no checker at $binary (cmake --preset release && cmake --build --preset release)" >&2; exit 2; }
lists=${lists:-$(dirname "$binary")/data}
lists=$(cd "$lists" && pwd) infos=$(cd "$infos" && pwd)
for f in "$lists/english.twl" "$lists/german.twl" "$infos/Spelvane.inf" "$infos/german.inf" \
  "$devdocs/MANIFEST.tsv" "$devdocs/en.list" "$devdocs/de.list"; do
  [ -r "$f" ] || { echo "measure: cannot read $f" >&2; exit 2; }
done
devdocs=$(cd "$devdocs" && pwd)
# The word lists that the info files name (english-in-german.twl, english.twl for English
# regions) are found through SPELL, as word lists are.
export SPELL=$lists
if [ "$peers" = 1 ]; then
  for p in aspell hunspell cspell; do
    command -v $p >/dev/null || { echo "measure: $p is not installed (or run with -P)" >&2; exit 2; }
  done
  dict_de=$(npm root -g)/@cspell/dict-de-de/cspell-ext.json
  [ -r "$dict_de" ] || { echo "measure: no $dict_de (npm install -g @cspell/dict-de-de)" >&2; exit 2; }
fi
[ -n "$work" ] || work=$(mktemp -d /tmp/devset-measure.XXXXXX)
mkdir -p "$work" && work=$(cd "$work" && pwd)
rm -rf "$work/out" "$work/tree"
mkdir -p "$work/out" "$work/tree"
printf 'devdocs\t%s\nlists\t%s\ninfos\t%s\nbinary\t%s\nper_file\t%s\nseed\t%s\npeers\t%s\n' \
  "$devdocs" "$lists" "$infos" "$binary" "$per_file" "$seed" "$peers" >"$work/setup.tsv"
if [ "$peers" = 1 ]; then
  printf '{ "version": "0.2", "language": "en" }\n' >"$work/cspell-en.json"
  printf '{ "version": "0.2", "language": "de,en", "import": ["%s"] }\n' "$dict_de" >"$work/cspell-de.json"
fi
start=$(date +%s)

# One job line: tool, set-up, lang, folder, file, output, encoding (tab-separated).
run_one() {
  local tool cfg lang dir file out enc st=0
  IFS=$'\t' read -r tool cfg lang dir file out enc <<<"$1"
  mkdir -p "$(dirname "$out")"
  cd "$dir"
  case $tool in
    spelvane:*)
      local args=(-c -n -f)
      case $cfg in
        en) args+=(-i "$infos/Spelvane.inf" -o "$out" "$file" "$lists/english.twl") ;;
        de+en) args+=(-i "$infos/german.inf" -o "$out" "$file" "$lists/german.twl" "$lists/english.twl" -d de_DE) ;;
        de) args+=(-i "$infos/german.inf" -o "$out" "$file" "$lists/german.twl" -d de_DE) ;;
      esac
      "$binary" "${args[@]}" >"$out.console" 2>&1 || st=$?
      [ "$st" = 0 ] || echo "measure: status $st: $tool $dir/$file" >&2 ;;
    aspell) aspell list --mode=tex --lang="$lang" --encoding="$enc" <"$file" >"$out" 2>"$out.err" ||
      echo "measure: aspell failed on $dir/$file" >&2 ;;
    hunspell) hunspell -l -t -d "$([ "$lang" = de ] && echo de_DE || echo en_US)" -i "$enc" \
      "$file" >"$out" 2>"$out.err" || echo "measure: hunspell failed on $dir/$file" >&2 ;;
    cspell)
      # shellcheck disable=SC2086  # the file names of one project, blank-separated
      cspell lint --no-progress --no-summary --no-color --no-must-find-files \
        -c "$work/cspell-$lang.json" $file >"$out" 2>"$out.err" || true ;;
  esac
}
export -f run_one
export binary lists infos work

run_jobs() {
  if [ "$peers" = 1 ]; then cat; else grep -v -e $'^aspell\t' -e $'^hunspell\t' -e $'^cspell\t'; fi |
    xargs -d '\n' -r -P "$jobs" -n 1 bash -c 'run_one "$1"' _
}

python3 "$here/devset.py" jobs-clean "$work" >"$work/jobs-clean.txt"
run_jobs <"$work/jobs-clean.txt"
t1=$(date +%s)
# the copy of the projects into which the typos go (never inside the repository)
cp -a "$devdocs/en" "$devdocs/de" "$work/tree/"
python3 "$here/devset.py" inject "$work"
python3 "$here/devset.py" jobs-typo "$work" >"$work/jobs-typo.txt"
run_jobs <"$work/jobs-typo.txt"
t2=$(date +%s)
{
  python3 "$here/devset.py" tally "$work"
  echo
  echo "checker: $binary (work tree $(git -C "$top" describe --always --dirty 2>/dev/null || echo "?")), lists: $lists, info files: $infos"
  if [ "$peers" = 1 ]; then
    echo "peers: $(aspell --version | sed 's/.*(but really \(.*\))/\1/'), $(hunspell -v 2>/dev/null | head -1 | sed 's/.*(but really \(.*\))/\1/'), cspell $(cspell --version)"
  fi
  echo
  echo "## Unknown-word lines of the clean runs by category (bench/devset/devset.py categories)"
  python3 "$here/devset.py" categories "$work"
} >"$work/tables.md"
end=$(date +%s)
cat "$work/tables.md"
echo
echo "clean runs $((t1 - start)) s, typo runs $((t2 - t1)) s, tallies $((end - t2)) s; reports, typos.tsv, sample.txt and tables.md in $work"
