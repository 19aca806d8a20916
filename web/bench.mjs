// The playground's benchmark, against the built folder (scripts/web.sh) in Debian's chromium:
//   node web/bench.mjs [RUNS]
// - page ready: from the navigation's start until the translator's worker has answered the first
//   check, on 127.0.0.1, each run in a fresh browser context (nothing cached); target < 1 s;
// - a 1 MB model (bench/generate.py rules 1M) translated in the worker, as the worker times the
//   call, in the default mode: target < 0.3 s; for comparison, not held to it, the check alone
//   (what typing runs) and the clingo mode on rules-clingo 1M, which gives some twenty thousand
//   warnings and takes some three times the default mode on the command line too;
// - answer sets streamed: a model of 2^40 answer sets solved for all of them, from the click on
//   Solve until the page counts 200,000 (the rate is that count over that time), then Stop until
//   the pane shows the interrupted search's result: target < 100 ms;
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

  // Streaming: the page counts answer sets as the solver's worker hands them over.
  const endless =
    ":- sorts item; colour.\n:- objects 1..40 :: item; a, b :: colour.\n:- constants pick(item) :: colour.\n" +
    ":- variables X :: item; C :: colour.\n{pick(X) = C}.\n";
  await page.evaluate((m) => window.playground.setModel(m), endless);
  await page.fill("#models", "0");
  const streamed = 200000;
  const rates = [];
  const stops = [];
  for (let i = 0; i < runs; ++i) {
    const before = await page.evaluate(() => Number(document.body.dataset.solves || 0));
    const [millis, stop] = await page.evaluate(
      (n) =>
        new Promise((resolve) => {
          const found = () => Number(document.getElementById("answers-summary")?.dataset.found || 0);
          const start = performance.now();
          document.getElementById("solve").click();
          const poll = setInterval(() => {
            if (found() < n) return;
            clearInterval(poll);
            const streaming = performance.now() - start;
            const stopped = performance.now();
            const observer = new MutationObserver(() => {
              if (!document.querySelector("#answers-summary[data-status]")) return;
              observer.disconnect();
              resolve([streaming, performance.now() - stopped]);
            });
            observer.observe(document.getElementById("answers"), { childList: true, subtree: true });
            document.getElementById("stop").click();
          }, 5);
        }),
      streamed,
    );
    await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before);
    rates.push((streamed / millis) * 1000);
    stops.push(stop);
  }
  const perSecond = (x) => `${Math.round(x)} answer sets/s`;
  console.log(
    `answer sets streamed (${streamed} of 2^40, each of 40 values): median ${perSecond(median(rates))}, ` +
      `slowest ${perSecond(Math.min(...rates))} over ${rates.length} runs`,
  );
  report("Stop after them until the pane shows the result", stops, 100);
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
