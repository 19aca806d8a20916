// The modasp extension's client: starts the editor server (modasp --lsp, or the command the
// settings name) for the models (*.ma) and passes it the translation's options.
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

function serverOptions() {
  const config = vscode.workspace.getConfiguration("modasp");
  const command = config.get("server.command", "modasp");
  const args = config.get("server.args", ["--lsp"]);
  return { command, args, transport: TransportKind.stdio };
}

// What the server reads from initializationOptions and from workspace/didChangeConfiguration.
function translationOptions() {
  const config = vscode.workspace.getConfiguration("modasp");
  return {
    partial: config.get("partial", false),
    weakTyping: config.get("weakTyping", false),
    showTypes: config.get("showTypes", false),
    eqlAtoms: config.get("eqlAtoms", false),
    warn: config.get("warn", []),
  };
}

function activate(context) {
  client = new LanguageClient("modasp", "modasp", serverOptions(), {
    documentSelector: [{ language: "modasp" }],
    initializationOptions: translationOptions(),
    // The whole section "modasp" goes to the server on every change of the settings.
    synchronize: { configurationSection: "modasp" },
  });
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      // A new command needs a new server; the options reach the running one by themselves.
      if (event.affectsConfiguration("modasp.server") && client) {
        await client.stop();
        client = new LanguageClient("modasp", "modasp", serverOptions(), client.clientOptions);
        await client.start();
      }
    })
  );
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
