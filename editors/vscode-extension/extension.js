// Spelvane in VS Code: starts spelvane-lsp for LaTeX and TeX documents through
// vscode-languageclient; the findings appear under Problems, and the light bulb on one offers
// its suggestions, "Add ... to the personal list" and "Ignore ... in this document". The
// settings spelvane.* become the server's initializationOptions.
"use strict";
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

const settingNames = ["info", "wordLists", "personalList", "punctuation", "capitals"];
let client;

function serverOptions(config) {
  return { command: config.get("server") || "spelvane-lsp", args: [] };
}

function clientOptions(config) {
  const initializationOptions = {};
  for (const name of settingNames) {
    const value = config.get(name);
    if (value !== undefined && value !== null) initializationOptions[name] = value;
  }
  return {
    documentSelector: [
      { scheme: "file", language: "latex" },
      { scheme: "file", language: "tex" },
      { scheme: "untitled", language: "latex" },
    ],
    initializationOptions,
    // A changed setting goes to the server, which loads its lists again.
    synchronize: { configurationSection: "spelvane" },
  };
}

function activate(context) {
  const config = vscode.workspace.getConfiguration("spelvane");
  client = new LanguageClient("spelvane", "Spelvane", serverOptions(config), clientOptions(config));
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client === undefined ? undefined : client.stop();
}

module.exports = { activate, deactivate, serverOptions, clientOptions };
