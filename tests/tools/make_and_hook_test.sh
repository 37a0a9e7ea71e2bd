#!/usr/bin/env bash
# The make rule and the git pre-commit hook for real: a clean text passes, a text with a typo
# stops make and the commit with its report lines, and the hook checks what is staged, not what
# lies in the work tree.
. "$(dirname "$0")/common.sh"
skip_without make
skip_without git
printf 'This line has one word.\n' >clean.tex

# make: the rule checks every .tex file of the folder.
mkdir build-rule
cp clean.tex Spelvane.inf english.twl build-rule/
printf 'include %s/editors/spelvane.mk\n' "$src" >build-rule/Makefile
make -C build-rule spellcheck >make.log 2>&1 || { cat make.log; fail "make stopped on a clean text"; }
cp paper.tex build-rule/
if make -C build-rule spellcheck >make.log 2>&1; then cat make.log; fail "make passed a typo"; fi
grep -qx 'paper.tex:3:6:tezt' make.log || { cat make.log; fail "make did not show the report"; }
# SPELVANE_INFO names the info file (german.inf for German texts).
rm build-rule/paper.tex
mv build-rule/Spelvane.inf build-rule/other.inf
if make -C build-rule spellcheck >make.log 2>&1; then cat make.log; fail "no info file, yet passed"; fi
make -C build-rule spellcheck SPELVANE_INFO=other.inf >make.log 2>&1 ||
  { cat make.log; fail "make did not take SPELVANE_INFO"; }
ls build-rule/*.twl 2>/dev/null | grep -vx build-rule/english.twl && fail "make left a word list"

# The hook, in a repository whose word list and info file lie at its top.
export HOME=$work GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=Author GIT_AUTHOR_EMAIL=a@example.org \
       GIT_COMMITTER_NAME=Author GIT_COMMITTER_EMAIL=a@example.org
git init -q repo
cp Spelvane.inf english.twl clean.tex repo/
cp "$src/editors/pre-commit" repo/.git/hooks/pre-commit
cd repo
git add . && git commit -q -m clean >../hook.log 2>&1 || { cat ../hook.log; fail "hook stopped a clean commit"; }
mkdir chapter
cp ../paper.tex chapter/intro.tex
git add chapter/intro.tex
if git commit -q -m typo >../hook.log 2>&1; then fail "hook let a typo through"; fi
grep -qx 'chapter/intro.tex:3:6:tezt' ../hook.log || { cat ../hook.log; fail "no report line"; }
# Only the report lines and the hook's own last line: no banner, no progress.
[ "$(grep -c -v -e '^chapter/intro.tex:[0-9]*:[0-9]*:' -e '^pre-commit: ' ../hook.log)" = 0 ] ||
  { cat ../hook.log; fail "the hook printed more than the report"; }
sed -i 's/tezt/word/; s/^this/This/; s/ ,badly/, badly/' chapter/intro.tex
if git commit -q -m typo >../hook.log 2>&1; then fail "hook checked the work tree, not the index"; fi
git add chapter/intro.tex
git commit -q -m fixed >../hook.log 2>&1 || { cat ../hook.log; fail "hook stopped the fixed text"; }
[ "$(git rev-list --count HEAD)" = 2 ] || fail "expected two commits"
echo "make and pre-commit: a clean text passes, a typo stops them"
