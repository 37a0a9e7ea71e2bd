#!/usr/bin/env bash
# The Emacs recipe for real: M-x compile runs the check on a file whose name has a blank, and
# next-error must land on the place every report line names, with Emacs's own entries and the
# recipe's together and with the recipe's entry alone.
. "$(dirname "$0")/common.sh"
skip_without emacs
cp paper.tex "my paper.tex"
sed 's/^paper.tex|/my paper.tex|/' "$src/tests/tools/fixture/jumps" >jumps-with-blank
for entries in together alone; do
  emacs --batch -Q -l "$src/editors/spelvane.el" -l "$src/tests/tools/jumps.el" \
        "Spelvane -c -f -n -s 'my paper.tex' english.twl" "jumps-$entries" "$entries" \
        </dev/null >emacs.log 2>&1 || { cat emacs.log; fail "emacs failed"; }
  expect_file "jumps-$entries" jumps-with-blank
done
echo "emacs: next-error lands where the report lines say"
