#!/usr/bin/env bash
# Neovim's built-in client, headless, with the recipe editors/spelvane-lsp.lua.
. "$(dirname "$0")/common.sh"
skip_without nvim
SPELVANE_LSP=$server INFO=$work/Spelvane.inf LIST=$work/known.twl PERSONAL=$work/personal.twl \
DOC=$work/paper.tex RESULT=$work/result \
RECIPE=$src/editors/spelvane-lsp.lua \
  timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $src/tests/editors/nvim_test.lua" \
  </dev/null >nvim.log 2>&1 || { cat nvim.log; fail "nvim failed"; }
# Neovim gives byte columns: after the tab and after the two bytes of ä.
cat >expected <<END
opened 0:6-9 unknown word teh|1:1-6 unknown word Käse|1:7-11 unknown word tezt
suggestion 	Käse text and more.
changed 0:6-9 unknown word teh|1:1-6 unknown word Käse
ignored % spelvane: words teh
declared 2:1-6 unknown word Käse
added nothing left
personal zebra	2|k\"a@se	1|end-of-file	-1
END
diff expected result || { cat nvim.log; fail "Neovim saw other diagnostics or edits"; }
echo "neovim: the diagnostics stand at the words, the code actions apply"
