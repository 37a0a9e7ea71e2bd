#!/usr/bin/env bash
# cpack -G DEB for real: the package is named spelvane, has its Depends computed, holds the
# programs, the compressed manual pages, the data and the documentation under /usr, lintian
# finds neither an error nor a warning in it, and its checker, unpacked anywhere, finds the
# info file and english.twl in its share directory.
#   $1 cpack, $2 the build tree, $3 a work folder
set -eu
cpack=$1 build=$2 work=$3
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset SPELL
fail() { echo "FAILED: $*"; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >cpack.log 2>&1 ||
  { cat cpack.log; fail "cpack"; }
deb=$(echo pkg/spelvane_*.deb)
[ -f "$deb" ] || { cat cpack.log; fail "no package"; }
[ "$(dpkg-deb -f "$deb" Package)" = spelvane ] || fail "package name"
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" | awk '{print $6}' >contents
for f in usr/bin/Spelvane usr/bin/Jobforge usr/bin/spelvane-lsp usr/share/man/man1/Spelvane.1.gz \
         usr/share/man/man1/spelvane-lsp.1.gz \
         usr/share/man/man1/Jobforge.1.gz usr/share/spelvane/Spelvane.inf \
         usr/share/spelvane/english.twl usr/share/doc/spelvane/copyright \
         usr/share/doc/spelvane/changelog.gz usr/share/doc/spelvane/report.schema.json \
         usr/share/doc/spelvane/editors/spelvane.vim; do
  grep -qx "./$f" contents || { cat contents; fail "$f is not in the package"; }
done
# The copyright file names the sources of the word lists and their licences.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/spelvane/copyright >copyright
for notice in 'License: MIT' 'SCOWL' 'igerman98' 'GPL-2+' \
              'The notice of the Debian package wngerman'; do
  grep -qF "$notice" copyright || fail "the copyright file lacks '$notice'"
done
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning "$deb" >lintian.log 2>&1 || { cat lintian.log; fail "lintian"; }
else
  echo "lintian is not installed: the package is not linted"
fi
dpkg-deb -x "$deb" root
mkdir elsewhere
printf 'Qzxwv\n' >elsewhere/paper.tex
status=0
(cd elsewhere && "$work/root/usr/bin/Spelvane" -c -f -e -n paper.tex english.twl) >out 2>&1 ||
  status=$?
grep -qx 'paper.tex:1:1:qzxwv' out && [ $status = 2 ] || { cat out; fail "the packaged checker"; }
echo "package: $(basename "$deb") is complete and its checker finds its data"
