# The editor tests' set-up: the arguments (the server, the source tree, a work folder), a
# fresh work folder with the document, the info file and the
# word lists, and the helpers; a test whose editor is missing is skipped (77).
set -euo pipefail
server=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "FAILED: $*"; exit 1; }
skip_without() { command -v "$1" >/dev/null || { echo "$1 is not installed: skipped"; exit 77; }; }
cp "$src/data/Spelvane.inf" .
printf 'hello\t1\nworld\t1\nand\t1\nmore\t1\ntext\t1\nend-of-file\t-1\n' >known.twl
printf 'zebra\t2\nend-of-file\t-1\n' >personal.twl
printf 'Hello\tteh world.\n\tK\303\244se tezt and more.\n' >paper.tex
