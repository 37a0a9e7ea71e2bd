#!/usr/bin/env python3
"""The README shows the editor and build recipes that the tests run: each file of editors/
that it quotes stands in it whole, byte for byte, so that what a reader copies is what was
tested. Argument: the source tree."""
import os
import sys

src = sys.argv[1]
with open(os.path.join(src, "README.md")) as f:
    readme = f.read()
missing = []
for name in ("spelvane.vim", "spelvane.el", "vscode/tasks.json", "spelvane.mk", "spelvane-lsp.lua",
             "spelvane-eglot.el"):
    with open(os.path.join(src, "editors", name)) as f:
        if f.read() not in readme:
            missing.append(name)
if "editors/pre-commit" not in readme:
    missing.append("pre-commit (named)")
if missing:
    sys.exit("FAILED: the README does not show editors/" + ", editors/".join(missing))
print("readme: every recipe stands in the README as it is tested")
