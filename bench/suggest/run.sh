#!/usr/bin/env bash
# The side-by-side measurement of the suggestions: builds the release tree's bench binary and
# word lists, then runs measure.py (arguments after the build tree, such as --tuning, go to it).
# Needs Debian's codespell for the pairs; aspell, aspell-en, aspell-de and hunspell for the
# programs beside it (each left out when missing).
#   bench/suggest/run.sh [BUILD_TREE] [--tuning]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build/release}
shift || true
[ -f /usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt ] ||
  { echo "install the Debian package codespell"; exit 1; }
[ -f "$build/CMakeCache.txt" ] || (cd "$src" && cmake --preset release >/dev/null)
cmake --build "$build" -j4 --target suggest_bench word_lists >/dev/null
python3 "$src/bench/suggest/measure.py" "$build/bench/suggest_bench" "$build/data" \
  "$build/bench/suggest" "$@"
