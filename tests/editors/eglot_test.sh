#!/usr/bin/env bash
# Emacs with eglot, in batch, with the recipe editors/spelvane-eglot.el. Without -Q: Debian's
# site files put elpa-eglot on the load path.
. "$(dirname "$0")/common.sh"
skip_without emacs
emacs --batch --eval '(require (quote eglot))' \
  </dev/null >/dev/null 2>&1 || { echo "eglot is not installed: skipped"; exit 77; }
SPELVANE_LSP=$server INFO=$work/Spelvane.inf LIST=$work/known.twl PERSONAL=$work/personal.twl \
DOC=$work/paper.tex RESULT=$work/result \
RECIPE=$src/editors/spelvane-eglot.el \
  timeout 120 emacs --batch -l "$src/tests/editors/eglot_test.el" </dev/null >emacs.log 2>&1 ||
  { cat emacs.log; fail "emacs failed"; }
# Emacs counts characters: ä is one, and so is the tab. Eglot puts the source and the code in front.
p="spelvane [unknown-word]: unknown word"
cat >expected <<END
opened 0:6-9 $p teh|1:1-5 $p Käse|1:6-10 $p tezt
suggestion 	Käse text and more.
changed 0:6-9 $p teh|1:1-5 $p Käse
ignored % spelvane: words teh
declared 2:1-5 $p Käse
added nothing left
personal zebra	2|k\"a@se	1|end-of-file	-1
END
diff expected result || { cat emacs.log; fail "Emacs saw other diagnostics or edits"; }
echo "emacs: the diagnostics stand at the words, the code actions apply"
