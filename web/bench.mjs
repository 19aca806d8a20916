// The playground's benchmark, against the built folder (scripts/web.sh) in Debian's chromium:
//   node web/bench.mjs [RUNS]
// - page ready: from the navigation's start until the translator's worker has answered the first
//   check, on 127.0.0.1, each run in a fresh browser context (nothing cached); target < 1 s;
// - a 1 MB model (bench/generate.py rules 1M) translated in the worker, as the worker times the
//   call, in the default mode: target < 0.3 s; for comparison, not held to it, the check alone
//   (what typing runs) and the clingo mode on rules-clingo 1M, which gives some twenty thousand
//   warnings and takes some three times the default mode on the command line too;
// - the translator's .wasm after gzip -9; target < 1 MB.
// Prints the median and the worst of the runs; exits 1 when a target is missed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { top, site, serve, missing, launch, open } from "../tests/web/harness.mjs";

const runs = Number(process.argv[2] || 5);
const why = missing();
if (why) {
  console.log(`bench: cannot run: ${why}`);
  process.exit(2);
}

function generated(shape) {
  const file = path.join(os.tmpdir(), `modasp-web-bench-${shape}-1M.ma`);
  const r = spawnSync("python3", [path.join(top, "bench", "generate.py"), shape, "1M", "-o", file], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`bench/generate.py ${shape} failed: ${r.stderr}`);
  const text = fs.readFileSync(file, "utf8");
  fs.rmSync(file);
  return text;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const worst = (xs) => Math.max(...xs);
const ms = (x) => `${x.toFixed(1)} ms`;
let missed = false;
function report(what, values, target) {
  const ok = target === undefined || worst(values) < target;
  if (!ok) missed = true;
  const verdict = target === undefined ? "" : ` (target < ${ms(target)}) ${ok ? "ok" : "MISSED"}`;
  console.log(`${what}: median ${ms(median(values))}, worst ${ms(worst(values))} over ${values.length} runs${verdict}`);
}

const server = await serve();
const browser = await launch();
try {
  const ready = [];
  for (let i = 0; i < runs; ++i) {
    const page = await open(browser, server.url);
    ready.push(await page.evaluate(() => window.playground.readyAt));
    await page.context().close();
  }
  report("page ready", ready, 1000);

  const page = await open(browser, server.url);
  const cases = [
    ["rules", 0, "default mode", 300],
    ["rules", 2, "check alone", undefined],
    ["rules-clingo", 1, "clingo mode", undefined],
  ];
  const models = {};
  for (const [shape, mode, name, target] of cases) {
    const model = (models[shape] ??= generated(shape));
    const times = [];
    let last;
    for (let i = 0; i < runs; ++i) {
      last = await page.evaluate(([m, mo]) => window.playground.time(m, mo), [model, mode]);
      times.push(last.millis);
    }
    if (last.status > 1) throw new Error(`the ${shape} model did not translate (status ${last.status})`);
    report(`1 MB model (${(Buffer.byteLength(model) / 1e6).toFixed(2)} MB, ${shape}) in the worker, ${name}`, times, target);
  }
  await page.context().close();
} finally {
  await browser.close();
  server.close();
}

const gz = spawnSync("gzip", ["-9c", path.join(site, "translator.wasm")]);
const size = gz.stdout.length;
const raw = fs.statSync(path.join(site, "translator.wasm")).size;
const small = size < 1e6;
if (!small) missed = true;
console.log(`translator.wasm: ${raw} bytes, ${size} after gzip -9 (target < 1000000) ${small ? "ok" : "MISSED"}`);
process.exit(missed ? 1 : 0);
