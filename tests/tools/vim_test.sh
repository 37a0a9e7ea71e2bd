#!/usr/bin/env bash
# The vim recipe for real: vim reads a report made with -f through its default errorformat
# (:cfile), then the recipe's makeprg and errorformat run the check (:make) on a file whose name
# has a blank; every quickfix entry must land on the place its line names.
. "$(dirname "$0")/common.sh"
skip_without vim
Spelvane -c -f -n paper.tex english.twl >report
cp paper.tex "my paper.tex"
vim -N -u NONE -i NONE -Es \
    -c "source $src/tests/tools/quickfix.vim" \
    -c 'edit paper.tex' -c 'cfile report' -c 'call WriteJumps("default-efm")' \
    -c 'edit my\ paper.tex' -c "source $src/editors/spelvane.vim" \
    -c 'make -s english.twl' -c 'call WriteJumps("recipe")' \
    -c 'qa!' </dev/null >vim.log 2>&1 || { cat vim.log; fail "vim failed"; }
expect_file default-efm "$src/tests/tools/fixture/jumps"
sed 's/^paper.tex|/my paper.tex|/' "$src/tests/tools/fixture/jumps" >jumps-with-blank
expect_file recipe jumps-with-blank
[ ! -e "my paper.twl" ] || fail "the recipe left a word list beside the text"
echo "vim: both quickfix lists land where the report lines say"
