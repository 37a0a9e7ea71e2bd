# Shared by the tool tests: the arguments, a fresh work folder with the fixture, and a skip.
#   $1 the build tree's Spelvane, $2 the source tree, $3 a work folder of the test's own.
# The fixture: paper.tex, whose report lines fixture/jumps lists with the text each one points
# at, Spelvane.inf and the word list english.twl. Spelvane is first on PATH.
set -eu
spelvane=$1
src=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$src/tests/tools/fixture/paper.tex" "$src/tests/tools/fixture/Spelvane.inf" \
   "$src/tests/tools/fixture/english.twl" "$work/"
PATH=$(dirname "$spelvane"):$PATH
export PATH
unset SPELL
cd "$work"

skip_without() {
  command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed: skipped"; exit 77; }
}

fail() {
  echo "FAILED: $*"
  exit 1
}

# Compares a file with what it should hold, showing both on a difference.
expect_file() {
  diff -u "$2" "$1" || fail "$1 differs from $2"
}
