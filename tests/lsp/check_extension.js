// The VS Code extension's manifest against the rules VS Code applies when it loads an extension, and
// its bundle: built, loadable with only "vscode" left outside, exporting activate and deactivate.
// Usage: node check_extension.js EXTENSION_DIR   (after npm ci and npm run build there)
"use strict";
const fs = require("fs");
const path = require("path");
const Module = require("module");

const dir = path.resolve(process.argv[2]);
const manifest = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
const problems = [];
const problem = (text) => problems.push(text);

const version = (text) => (/(\d+)\.(\d+)\.(\d+)/.exec(text) || []).slice(1).map(Number);
const atLeast = (a, b) => a[0] !== b[0] ? a[0] > b[0] : a[1] !== b[1] ? a[1] > b[1] : a[2] >= b[2];

if (!/^[a-z0-9][a-z0-9-]*$/.test(manifest.name || "")) problem("name must be lower case, without blanks");
if (!/^[A-Za-z0-9][A-Za-z0-9-]*$/.test(manifest.publisher || "")) problem("publisher missing or malformed");
if (!/^\d+\.\d+\.\d+$/.test(manifest.version || "")) problem("version is no semantic version");
const engine = (manifest.engines || {}).vscode || "";
if (!/^\^?\d+\.\d+\.\d+$/.test(engine)) problem("engines.vscode must be a version such as ^1.67.0");
// The client library states the oldest VS Code it runs in: the extension cannot claim an older one.
const client = JSON.parse(fs.readFileSync(path.join(dir, "node_modules", "vscode-languageclient", "package.json"), "utf8"));
if (!atLeast(version(engine), version(client.engines.vscode)))
  problem(`engines.vscode ${engine} is older than vscode-languageclient's ${client.engines.vscode}`);

const contributes = manifest.contributes || {};
const languages = (contributes.languages || []).map((l) => l.id);
for (const l of contributes.languages || [])
  if (l.configuration && !fs.existsSync(path.join(dir, l.configuration))) problem(`missing ${l.configuration}`);
for (const g of contributes.grammars || []) {
  if (!languages.includes(g.language)) problem(`grammar for unknown language ${g.language}`);
  if (!fs.existsSync(path.join(dir, g.path))) problem(`missing ${g.path}`);
}
if (!manifest.main || !fs.existsSync(path.join(dir, manifest.main))) problem(`main ${manifest.main} was not built`);
for (const event of manifest.activationEvents || []) {
  const m = /^onLanguage:(.+)$/.exec(event);
  if (!m && !/^(onCommand:|workspaceContains:|onStartupFinished$|\*$)/.test(event)) problem(`unknown activation event ${event}`);
  if (m && !languages.includes(m[1])) problem(`activation on unknown language ${m[1]}`);
}

// Every setting has a title section, a type and a default of that type; every setting the code
// reads is declared.
const types = { string: "string", boolean: "boolean", array: "object", number: "number", object: "object" };
const properties = ((contributes.configuration || {}).properties) || {};
for (const [key, p] of Object.entries(properties)) {
  if (!key.startsWith(manifest.name + ".")) problem(`setting ${key} outside the section ${manifest.name}`);
  if (!(p.type in types)) problem(`setting ${key} has no valid type`);
  else if (typeof p.default !== types[p.type] || (p.type === "array") !== Array.isArray(p.default))
    problem(`setting ${key}: default of another type than ${p.type}`);
  if (!p.description) problem(`setting ${key} has no description`);
}
const source = fs.readFileSync(path.join(dir, "src", "extension.js"), "utf8");
for (const m of source.matchAll(/config\.get\("([^"]+)"/g))
  if (!(`${manifest.name}.${m[1]}` in properties)) problem(`the code reads ${m[1]}, which no setting declares`);
if (!(properties[`${manifest.name}.server.args`] || {}).default?.includes("--lsp")) problem("the server's arguments must start it with --lsp");

// The bundle holds its dependencies: loaded with "vscode" alone supplied from outside, here as an
// object whose every member is a class of such members (the client library extends some of them
// as it loads; nothing is called).
const required = [];
const load = Module._load;
const member = () => new Proxy(class {}, { get: (target, name) => (name === "prototype" ? target.prototype : member()) });
Module._load = function (request, parent, isMain) {
  if (request === "vscode") return member();
  if (parent && parent.filename === path.join(dir, manifest.main) && !Module.isBuiltin(request)) required.push(request);
  return load.apply(this, arguments);
};
const bundle = require(path.join(dir, manifest.main));
Module._load = load;
if (required.length) problem(`the bundle requires ${required.join(", ")} from outside`);
if (typeof bundle.activate !== "function" || typeof bundle.deactivate !== "function")
  problem("the bundle exports no activate and deactivate");

if (problems.length) {
  for (const p of problems) console.log("manifest: " + p);
  process.exit(1);
}
console.log(`extension ${manifest.publisher}.${manifest.name} ${manifest.version}: manifest and bundle valid`);
