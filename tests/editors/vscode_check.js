// Loads the extension module as VS Code would, with stand-ins for the vscode module and the
// language client, and checks what it starts: the server command and the initializationOptions
// from the settings, the documents it serves, and that it stops the client again.
"use strict";
const Module = require("module");
const assert = require("assert");
const path = require("path");

const settings = { server: "/opt/bin/spelvane-lsp", wordLists: ["english.twl", "own.twl"],
                   punctuation: false, info: null };
const started = [];
const fakeVscode = {
  workspace: { getConfiguration: (section) => {
    assert.strictEqual(section, "spelvane");
    return { get: (name) => settings[name] };
  } },
};
class FakeClient {
  constructor(id, name, server, client) { Object.assign(this, { id, name, server, client }); }
  start() { started.push(this); return Promise.resolve(); }
  stop() { this.stopped = true; return Promise.resolve(); }
  dispose() {}
}
const load = Module._load;
Module._load = function (request, parent, isMain) {
  if (request === "vscode") return fakeVscode;
  if (request === "vscode-languageclient/node") return { LanguageClient: FakeClient };
  return load.apply(this, arguments);
};
const extension = require(path.resolve(process.argv[2], "extension.js"));
const context = { subscriptions: [] };
extension.activate(context).then(async () => {
  assert.strictEqual(started.length, 1);
  const c = started[0];
  assert.deepStrictEqual(c.server, { command: "/opt/bin/spelvane-lsp", args: [] });
  assert.deepStrictEqual(c.client.initializationOptions,
                         { wordLists: ["english.twl", "own.twl"], punctuation: false });
  assert.deepStrictEqual(c.client.documentSelector.map((d) => d.language).sort(),
                         ["latex", "latex", "tex"]);
  assert.strictEqual(c.client.synchronize.configurationSection, "spelvane");
  assert.strictEqual(context.subscriptions[0], c);
  await extension.deactivate();
  assert.strictEqual(c.stopped, true);
  console.log("the extension starts spelvane-lsp with the settings and stops it");
});
