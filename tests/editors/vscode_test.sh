#!/usr/bin/env bash
# The VS Code extension of editors/vscode-extension: its dependencies installed from its lock
# file, packaged with vsce (which checks the manifest), the package's contents checked, and the
# module loaded as VS Code loads it (VS Code itself does not run here).
. "$(dirname "$0")/common.sh"
skip_without node
skip_without npm
ext=$src/editors/vscode-extension
cp "$ext/package.json" "$ext/package-lock.json" "$ext/extension.js" "$ext/README.md" \
   "$ext/.vscodeignore" .
npm ci --no-audit --no-fund >npm.log 2>&1 || { cat npm.log; fail "npm ci failed"; }
npx --no-install vsce package --allow-missing-repository --out spelvane.vsix >vsce.log 2>&1 || { cat vsce.log; fail "vsce failed"; }
python3 - <<'END' || fail "the package lacks a part"
import json, zipfile
names = set(zipfile.ZipFile("spelvane.vsix").namelist())
for part in ("extension/package.json", "extension/extension.js", "extension/README.md",
             "extension/node_modules/vscode-languageclient/node.js"):
    assert part in names, part
assert not any("@vscode/vsce" in n for n in names), "a development tool was packaged"
manifest = json.loads(zipfile.ZipFile("spelvane.vsix").read("extension/package.json"))
assert manifest["main"] == "./extension.js" and "onLanguage:latex" in manifest["activationEvents"]
END
node "$src/tests/editors/vscode_check.js" "$work" || fail "the extension did not start the server"
echo "vscode: the extension packages and starts spelvane-lsp"
