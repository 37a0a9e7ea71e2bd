# shellcheck shell=bash
# Shared set-up of bench/report_kinds.sh, bench/compare.sh and bench/turns.sh (sourced, not
# run): where the checker, the info file, the word lists and the corpus of real TeX files are,
# and how the baseline word lists and the corpus are made when they are missing.
#
# Environment (every one optional):
#   SPELVANE_BIN           the checker (default build/release/Spelvane, else build/dev/Spelvane)
#   SPELVANE_INF_EN/_DE    info file for English/German files (default bench/baseline.inf)
#   SPELVANE_LISTS_EN/_DE  word lists for English/German files, separated by blanks (default:
#                          the baseline list of that language, made once into build/measure)
#   SPELVANE_CORPUS        the corpus directory (default /tmp/spelvane-corpus)
#   SPELVANE_CORPUS_BUILD  the script that builds it (default ../shared/corpus/build.sh beside
#                          the repository)

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$bench_dir/.." && pwd)
measure_dir=$repo_dir/build/measure
corpus_dir=${SPELVANE_CORPUS:-/tmp/spelvane-corpus}
corpus_build=${SPELVANE_CORPUS_BUILD:-$(dirname "$bench_dir")/../shared/corpus/build.sh}

default_binary() {
  if [ -n "${SPELVANE_BIN:-}" ]; then echo "$SPELVANE_BIN"
  elif [ -x "$repo_dir/build/release/Spelvane" ]; then echo "$repo_dir/build/release/Spelvane"
  else echo "$repo_dir/build/dev/Spelvane"; fi
}

# The language of a corpus file from its name: German for de-*.tex and files under de/.
language_of() {
  case "$1" in de-* | */de-* | de/* | */de/*) echo de ;; *) echo en ;; esac
}

default_info() {
  if [ "$1" = de ]; then echo "${SPELVANE_INF_DE:-$bench_dir/baseline.inf}"
  else echo "${SPELVANE_INF_EN:-$bench_dir/baseline.inf}"; fi
}

# The baseline word lists: plain lists, one word a line (the checker reads them with count 1),
# lower-cased in ASCII only, as the checker lower-cases the words of the text.
baseline_list() {
  local lang=$1 out=$measure_dir/baseline-$1.words sources
  if [ "$lang" = de ]; then sources=(/usr/share/dict/ngerman)
  else sources=(/usr/share/dict/american-english /usr/share/dict/british-english); fi
  if [ ! -s "$out" ]; then
    for s in "${sources[@]}"; do
      [ -r "$s" ] || { echo "no $s: install wamerican, wbritish and wngerman" >&2; return 1; }
    done
    mkdir -p "$measure_dir"
    cat "${sources[@]}" | LC_ALL=C tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u >"$out.tmp"
    mv "$out.tmp" "$out"
  fi
  echo "$out"
}

default_lists() {
  local lists
  if [ "$1" = de ]; then lists=${SPELVANE_LISTS_DE:-}; else lists=${SPELVANE_LISTS_EN:-}; fi
  if [ -n "$lists" ]; then echo "$lists"; else baseline_list "$1"; fi
}

# Builds the corpus unless the named big files are all there.
need_corpus() {
  local f missing=0
  for f in "$@"; do [ -s "$corpus_dir/$f" ] || missing=1; done
  [ "$missing" = 0 ] && return 0
  echo "building the corpus into $corpus_dir with $corpus_build..." >&2
  [ -r "$corpus_build" ] || { echo "no corpus build script at $corpus_build" >&2; return 1; }
  bash "$corpus_build" "$corpus_dir" >&2
}

need_binary() {
  [ -x "$1" ] || { echo "no checker binary at $1 (build it: cmake --workflow --preset release)" >&2
                   return 1; }
}

# The shipped set for the checker $1: data/Spelvane.inf and data/german.inf, and the word lists
# that the build made beside the binary, unless the variables above name others.
use_shipped_set() {
  local built f
  built=$(dirname "$1")/data
  for f in "$built/english.twl" "$built/german.twl"; do
    [ -s "$f" ] || { echo "no $f (build the release preset, or COMPARE_SET=baseline)" >&2
                     return 1; }
  done
  : "${SPELVANE_INF_EN:=$repo_dir/data/Spelvane.inf}" "${SPELVANE_INF_DE:=$repo_dir/data/german.inf}"
  : "${SPELVANE_LISTS_EN:=$built/english.twl}" "${SPELVANE_LISTS_DE:=$built/german.twl}"
  # The lists that the info files name (german.twl for German regions, english-in-german.twl)
  # are found through SPELL, as an installed checker finds them.
  export SPELL=${SPELL:-$built}
}

# Sets `pin` to the command that runs another on core $1 (default: the last), when taskset
# is there; to nothing else.
pin_to_core() {
  pin=()
  if command -v taskset >/dev/null; then pin=(taskset -c "${1:-$(($(nproc) - 1))}"); fi
}
