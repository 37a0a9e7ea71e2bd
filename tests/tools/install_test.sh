#!/usr/bin/env bash
# cmake --install for real: the installed tree, the installed checker run from an unrelated
# folder with no SPELL (it finds the info file and english.twl in its share directory, also
# through a link), the build tree's checker that never looks there, an install that fails
# half-way and a second one that completes it.
#   $1 cmake, $2 the build tree, $3 the build tree's Spelvane, $4 the source tree, $5 a work folder
set -eu
cmake=$1 build=$2 plain=$3 src=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset SPELL
fail() { echo "FAILED: $*"; exit 1; }

stage=$work/stage
root=$stage/opt/spelvane
DESTDIR=$stage "$cmake" --install "$build" --prefix /opt/spelvane >install.log 2>&1 ||
  { cat install.log; fail "install"; }
for f in bin/Spelvane bin/Jobforge bin/spelvane-lsp share/spelvane/Spelvane.inf \
  share/spelvane/english.twl share/spelvane/english.svi share/spelvane/german.svi \
  share/spelvane/english-in-german.twl share/spelvane/english-extra.twl share/spelvane/german-old.twl; do
  [ -f "$root/$f" ] || fail "$f is not installed"
done
# The manual pages and the changelog compressed; the documents and editor set-ups beside them.
for page in Spelvane.1 Jobforge.1 spelvane-lsp.1; do
  gzip -dc "$root/share/man/man1/$page.gz" | cmp "$src/man/$page" - || fail "$page"
done
doc=$root/share/doc/spelvane
for f in README.md behaviour.md design.md report.schema.json editors/spelvane.vim \
  editors/spelvane.el editors/spelvane.mk editors/pre-commit editors/vscode/tasks.json \
  examples/sample.tex; do
  [ -f "$doc/$f" ] || fail "share/doc/spelvane/$f is not installed"
done
gzip -dc "$doc/changelog.gz" | grep -q '^spelvane (' || fail "changelog"
grep -q 'License: MIT' "$doc/copyright" || fail "copyright"
for inf in "$src"/data/*.inf; do
  [ -e "$inf" ] || continue
  cmp "$inf" "$root/share/spelvane/$(basename "$inf")" || fail "$inf is not installed"
done

# The installed checker from elsewhere prints what the build tree's prints with SPELL set to
# the share directory: the same plain names, the same report.
mkdir elsewhere
printf 'Qzxwv\n' >elsewhere/paper.tex
run() {
  local status=0
  (cd elsewhere && "$@" -c -f -e paper.tex english.twl) >out 2>&1 || status=$?
  echo "$status" >>out
}
SPELL=$root/share/spelvane run "$plain"
mv out expected
run "$root/bin/Spelvane"
diff -u expected out || fail "the installed checker"
grep -qx 'paper.tex:1:1:qzxwv' out || fail "no report line"
[ "$(tail -n 1 out)" = 2 ] || fail "status"
mkdir links
ln -s "$root/bin/Spelvane" links/Spelvane
rm elsewhere/paper.twl
run "$work/links/Spelvane"
diff -u expected out || fail "the installed checker through a link"

# The installed list image, asked with -u, gives the report that the installed list gives.
status=0
(cd elsewhere && "$root/bin/Spelvane" -c -f -e -u paper.tex english.svi) >out 2>&1 || status=$?
echo "$status" >>out
sed 's/english\.twl/english.svi/' expected >expected-image
diff -u expected-image out || fail "the installed list image"

# The build tree's checker beside the installed share directory still finds nothing there.
cp "$plain" "$root/bin/Spelvane-build-tree"
run "$root/bin/Spelvane-build-tree"
grep -qx 'could not open word list english.twl ' out || { cat out; fail "the build tree's looked"; }
[ "$(tail -n 1 out)" = 254 ] || fail "status of the build tree's"
rm "$root/bin/Spelvane-build-tree"

# The installed language server from elsewhere finds the info file and english.twl in the
# share directory: the unknown word of a document is its one diagnostic.
python3 - "$root/bin/spelvane-lsp" <<'END' || fail "the installed language server"
import json, subprocess, sys
def frame(m):
    b = json.dumps(m).encode()
    return b"Content-Length: %d\r\n\r\n" % len(b) + b
messages = [
    {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
    {"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": "file:///elsewhere/paper.tex", "languageId": "latex", "version": 1,
        "text": "Qzxwv is unknown.\n"}}},
    {"jsonrpc": "2.0", "id": 2, "method": "shutdown"},
    {"jsonrpc": "2.0", "method": "exit"},
]
run = subprocess.run([sys.argv[1]], input=b"".join(map(frame, messages)), capture_output=True,
                     cwd="elsewhere", timeout=60)
assert run.returncode == 0, run
published = [m for m in run.stdout.split(b"\r\n\r\n") if b"publishDiagnostics" in m]
assert len(published) == 1 and b'"unknown word Qzxwv"' in published[0], run.stdout
assert b"showMessage" not in run.stdout, run.stdout
END

# A prefix that cannot be made fails with CMake's own error.
touch not-a-folder
if "$cmake" --install "$build" --prefix "$work/not-a-folder/usr" >bad.log 2>&1; then
  fail "an install below a file succeeded"
fi
grep -q 'CMake Error' bad.log || { cat bad.log; fail "no CMake error"; }

# An install stopped half-way (the manual folder cannot be made) is completed by the next one,
# which also replaces a file that was left damaged.
again=$work/again
mkdir -p "$again/opt/spelvane/share"
touch "$again/opt/spelvane/share/man"
if DESTDIR=$again "$cmake" --install "$build" --prefix /opt/spelvane >half.log 2>&1; then
  fail "an install over a blocked folder succeeded"
fi
rm "$again/opt/spelvane/share/man"
[ -f "$again/opt/spelvane/bin/Spelvane" ] || fail "the half install did not begin"
: >"$again/opt/spelvane/bin/Spelvane"
DESTDIR=$again "$cmake" --install "$build" --prefix /opt/spelvane >again.log 2>&1 ||
  { cat again.log; fail "the second install"; }
diff -r "$stage" "$again" || fail "the second install left a different tree"
echo "install: the tree is complete and the installed checker finds its data"
