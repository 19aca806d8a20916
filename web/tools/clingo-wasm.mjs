#!/usr/bin/env node
// clingo-wasm behind clingo's command line, for MODASP_CLINGO: the page's solver run by `modasp
// --solve` with the arguments it gives clingo, so that the page's answers and the command line's
// can be compared. It reads the program on standard input (the "-" argument), writes clingo's
// --outf=2 document on standard output, clingo's messages on standard error, and exits with
// clingo's status: 10 satisfiable, 20 unsatisfiable, 30 every answer set found, 0 unknown, 65 an
// error.
import fs from "node:fs";
import { init } from "../node_modules/clingo-wasm/dist/run.js";

const args = process.argv.slice(2);
const program = fs.readFileSync(0, "utf8");
// The program comes as a text, and the document is JSON anyway.
const options = args.filter((a) => a !== "-" && a !== "--outf=2");
const run = await init({ singleThreaded: true });
// The models count is among the options when modasp gives one: none is added.
const result = run(program, "", options);
// The status is set rather than exited with, so that a document larger than a pipe holds is
// written whole before node ends.
if (result.Result === "ERROR") {
  process.stderr.write(`${result.Error}\n`);
  process.exitCode = 65;
} else {
  const warnings = (result.Warnings || []).filter((w) => w.trim() !== "");
  delete result.Warnings;
  if (warnings.length) process.stderr.write(`${warnings.join("\n\n")}\n`);
  process.stdout.write(`${JSON.stringify(result, null, 2)}\n`);
  // As clingo's: 10 for an answer set, 20 more when the search space was exhausted.
  process.exitCode =
    result.Result === "UNSATISFIABLE" ? 20
    : result.Result === "SATISFIABLE" || result.Result === "OPTIMUM FOUND" ? (result.Models.More === "no" ? 30 : 10)
    : 0;
}
