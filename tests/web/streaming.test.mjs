// The playground's solving under load and misuse, in headless chromium against the built page: long
// enumerations stopped at once with what they found and the memory they hold bounded, clicks that
// come too fast, a solver that traps, a link too long to open; and the page's reader of clingo's
// document against clingo-wasm itself.
//   node --test tests/web/streaming.test.mjs     (MODASP: the command line, default build/modasp)
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { top, missing, open, sharedPage } from "./harness.mjs";

const modasp = path.resolve(process.env.MODASP || path.join(top, "build", "modasp"));
const wrapper = path.join(top, "web", "tools", "clingo-wasm.mjs");
const runner = path.join(top, "web", "src", "clingo-runner.js");
const reason = missing() || (fs.existsSync(modasp) ? null : `the command line is not built (${modasp})`);
const skip = reason || false;
const noRunner = fs.existsSync(path.join(top, "web", "node_modules", "clingo-wasm")) ? false : "clingo-wasm is not installed";

// --solve on the model saved as model.ma, with clingo-wasm as the solver given `solverArgs`.
function cli(args, model, solverArgs = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "modasp-stream-"));
  try {
    fs.writeFileSync(path.join(dir, "model.ma"), model);
    const r = spawnSync(modasp, [...args, "model.ma", ...(solverArgs.length ? ["--", ...solverArgs] : [])], {
      cwd: dir,
      encoding: "utf8",
      env: { ...process.env, MODASP_CLINGO: wrapper },
    });
    return { stdout: r.stdout, stderr: r.stderr, status: r.status };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// 2^40 answer sets, 40 values each: a search that never ends by itself.
const endless =
  ":- sorts item; colour.\n:- objects 1..40 :: item; a, b :: colour.\n:- constants pick(item) :: colour.\n" +
  ":- variables X :: item; C :: colour.\n{pick(X) = C}.\n";
// The answer sets the page keeps of a search (the others it counts), and those whose tables it
// shows at first.
const kept = 100;
const tables = 20;
// One answer set each.
const single = (value) => `:- sorts s.\n:- objects a, b, c :: s.\n:- constants f :: s.\nf = ${value}.\n`;

let page;
let server;
let browser;
sharedPage(skip, (opened) => ({ page, server, browser } = opened));

const text = (selector) => page.$eval(selector, (e) => e.textContent);
const solves = () => page.evaluate(() => Number(document.body.dataset.solves || 0));
const summary = (key) => page.$eval("#answers-summary", (e, k) => e.dataset[k], key);

async function prepare(model, models, args = "") {
  await page.evaluate((m) => window.playground.setModel(m), model);
  await page.fill("#models", String(models));
  await page.fill("#solver-args", args);
  await page.fill("#horizon", "");
  await page.setChecked("#explain", false);
}

async function solveAndWait() {
  const before = await solves();
  await page.click("#solve");
  await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before, { timeout: 120000 });
}

// The resident memory of the page's renderer process, in bytes: under this test's own process, by
// /proc, the renderers with a thread of a dedicated worker (the page's translator and solver; the
// browser's other renderers, its own interface and a spare one, run none).
function pageMemory() {
  const children = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  let bytes = 0;
  const pending = [...(children.get(process.pid) || [])];
  while (pending.length) {
    const pid = pending.pop();
    pending.push(...(children.get(pid) || []));
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer")) continue;
      const threads = fs.readdirSync(`/proc/${pid}/task`);
      if (!threads.some((t) => fs.readFileSync(`/proc/${pid}/task/${t}/comm`, "utf8").startsWith("DedicatedWorker"))) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8"));
      if (rss) bytes += Number(rss[1]) * 1024;
    } catch {
      // gone meanwhile
    }
  }
  return bytes;
}

// Clicks Stop and resolves to the milliseconds until the pane shows the search's result.
const stopAndTime = () =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const start = performance.now();
        const shown = () => document.querySelector("#answers-summary[data-status]");
        const observer = new MutationObserver(() => {
          if (!shown()) return;
          observer.disconnect();
          resolve(performance.now() - start);
        });
        observer.observe(document.getElementById("answers"), { childList: true, subtree: true });
        document.getElementById("stop").click();
      }),
  );

test("Stop during an endless enumeration: at once, what was found, and memory bounded", { skip, timeout: 600000 }, async (t) => {
  // The first answers as --solve prints them, to compare with those the page kept.
  const first = cli([`--solve=${kept}`], endless).stdout;
  const firstAnswers = first.slice(0, first.indexOf("SATISFIABLE\n"));
  assert.match(firstAnswers, new RegExp(`Answer: ${kept}\n`));
  let most = pageMemory();
  const sampler = setInterval(() => (most = Math.max(most, pageMemory())), 200);
  try {
    for (const count of [5000, 100000, 1000000]) {
      await prepare(endless, 0);
      const before = await solves();
      await page.click("#solve");
      await page.waitForFunction((n) => Number(document.getElementById("answers-summary")?.dataset.found || 0) >= n, count, {
        timeout: 300000,
        polling: 50,
      });
      const millis = await stopAndTime();
      t.diagnostic(`stopped at ${count} answer sets: the result ${millis.toFixed(0)} ms after Stop`);
      assert.ok(millis < 100, `${count}: the interrupted result came ${millis.toFixed(0)} ms after Stop`);
      await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before);
      assert.equal(await summary("status"), "11");
      const models = Number(await summary("models"));
      assert.ok(models >= count, `${count}: ${models} answer sets`);
      assert.match(await text("#answers-summary"), new RegExp(`^SATISFIABLE \\(stopped\\) · ${models}\\+ answer sets`));
      assert.equal(await page.$$eval("#answers section.answer", (s) => s.length), tables);
      assert.equal(await text("#answers .more"), `… and ${models - kept} more answer sets, counted, not kept.`);
      const shown = await text("#out-text");
      assert.ok(shown.startsWith(firstAnswers), `${count}: the Text pane does not begin with the first answers`);
      assert.equal(
        shown.slice(firstAnswers.length),
        `(${models - kept} more answer sets were found: counted, not kept)\nSATISFIABLE\nModels: ${models}+\n`,
      );
    }
  } finally {
    clearInterval(sampler);
  }
  t.diagnostic(`the page's renderer held at most ${(most / 2 ** 20).toFixed(0)} MB`);
  assert.ok(most > 0, "the page's renderer process was not found");
  assert.ok(most < 300 * 2 ** 20, `the page's renderer held ${(most / 2 ** 20).toFixed(0)} MB`);
  // Solving goes on as before.
  await prepare(endless, 1);
  await solveAndWait();
  assert.equal(await summary("models"), "1");
  assert.equal(await summary("status"), "10");
});

test("Stop before the first answer set: UNKNOWN, status 0, and the next solve works", { skip }, async () => {
  // Stop in the same task as Solve: the model is not even prepared.
  await prepare(endless, 0);
  const before = await solves();
  await page.evaluate(() => {
    document.getElementById("solve").click();
    document.getElementById("stop").click();
  });
  await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before);
  assert.equal(await summary("status"), "0");
  assert.equal(await summary("models"), "0");
  assert.match(await text("#answers-summary"), /^UNKNOWN \(stopped\)/);
  await prepare(single("b"), 1);
  await solveAndWait();
  assert.equal(await text("#out-text"), cli(["--solve"], single("b")).stdout);
});

test("a search that ends past the answers kept: the count is the solver's, the answers the first", { skip }, async () => {
  await prepare(endless, 500);
  await solveAndWait();
  assert.equal(await summary("models"), "500");
  assert.equal(await summary("status"), "10");
  // The tables of the answers kept, a page at a time.
  for (let shown = tables; shown < kept; shown += tables) {
    assert.equal(await page.$$eval("#answers section.answer", (s) => s.length), shown);
    await page.click("#answers button.next-answers");
  }
  assert.equal(await page.$$eval("#answers section.answer", (s) => s.length), kept);
  assert.equal(await page.isHidden("#answers button.next-answers"), true);
  assert.equal(await page.$eval(`#answers section.answer[data-answer="${kept}"] h3`, (e) => e.textContent), `Answer ${kept}`);
  const expected = cli(["--solve=500"], endless).stdout;
  const shown = await text("#out-text");
  const cut = expected.indexOf(`Answer: ${kept + 1}\n`);
  assert.equal(shown, `${expected.slice(0, cut)}(${500 - kept} more answer sets were found: counted, not kept)\nSATISFIABLE\nModels: 500+\n`);
});

// An optimisation's witnesses are kept from the last: its best answer, or its optima, as --solve
// prints them with the same solver.
test("an optimisation through the page's runner: the answers of --solve", { skip }, async () => {
  const seating = fs.readFileSync(path.join(top, "examples", "seating.ma"), "utf8");
  for (const [models, args] of [[1, ""], [0, ""], [3, "--opt-mode=optN"]]) {
    await prepare(seating, models, args);
    await solveAndWait();
    const expected = cli([`--solve=${models}`], seating, args ? [args] : []);
    assert.equal(await text("#out-text"), expected.stdout, `--solve=${models} ${args}`);
    assert.equal(await summary("status"), String(expected.status), `--solve=${models} ${args}`);
  }
});

test("a double click on Solve is one solve", { skip }, async () => {
  await prepare(single("a"), 0);
  const before = await solves();
  await page.dblclick("#solve");
  await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before);
  // Long enough for a second solve of this model to end too.
  await page.waitForTimeout(1000);
  assert.equal(await solves(), before + 1);
  assert.equal(await summary("models"), "1");
  assert.doesNotMatch(await text("#status"), /Solving/);
  assert.match(await text("#status"), /\b1 answer set\b/);
});

test("Solve on one model, then on another before the first is prepared: the second's answer", { skip }, async () => {
  await prepare(single("a"), 1);
  const before = await solves();
  const busy = await page.evaluate(([a, b]) => {
    window.playground.setModel(a);
    document.getElementById("solve").click();
    const state = { stop: !document.getElementById("stop").disabled, status: document.getElementById("status").textContent };
    window.playground.setModel(b);
    document.getElementById("solve").click();
    return state;
  }, [single("a"), single("c")]);
  // Busy from the first click on.
  assert.equal(busy.stop, true);
  assert.match(busy.status, /^Solving/);
  await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before);
  await page.waitForTimeout(1000);
  assert.equal(await solves(), before + 1);
  assert.equal(await text("#out-text"), cli(["--solve"], single("c")).stdout);
  assert.equal(await page.$eval('#answers table.constant[data-constant="f/0"] td.value', (e) => e.textContent), "c");
});

test("a solver that traps: its failure said, and the next solve gets a solver that works", { skip }, async () => {
  // 30,000 constants: a clingo program of some 3 MB, more than clingo-wasm takes.
  const names = Array.from({ length: 30000 }, (_, i) => `c${i}`).join(", ");
  await prepare(`:- sorts item.\n:- objects a, b :: item.\n:- constants ${names} :: item.\n`, 1);
  await solveAndWait();
  assert.match(await text("#status"), /^The solver failed \(exit status 2\)/);
  assert.match(await text("#out-diagnostics"), /RuntimeError[^\n]*\nmodasp: clingo failed \(exit status 65\)\n$/);
  for (const value of ["a", "b"]) {
    await prepare(single(value), 1);
    await solveAndWait();
    assert.equal(await text("#out-text"), cli(["--solve"], single(value)).stdout);
  }
});

test("Share: a link past what a browser opens is refused with the reason; one at the limit opens", { skip, timeout: 120000 }, async () => {
  const limit = 2 * 1024 * 1024;
  await page.evaluate(() => window.history.replaceState(null, "", location.href.split("#")[0]));
  for (const flag of ["p", "t", "y", "a"]) await page.setChecked(`#opt-${flag}`, false);
  // The link is the page's address, "#flags=0&model=", then four characters for each three bytes.
  const prefix = `${server.url}#flags=0&model=`.length;
  const fits = Math.floor(((limit - prefix) * 3) / 4);
  const filler = (bytes) => `% ${"x".repeat(bytes - 3)}\n`;
  await page.evaluate((m) => window.playground.setModel(m), filler(3 * 1024 * 1024));
  await page.click("#share");
  const link = Math.ceil((3 * 1024 * 1024 * 4) / 3) + prefix;
  assert.equal(
    await text("#status"),
    `Not shared: the link would be ${link} characters long, and a browser opens links of at most ${limit}; ` +
      `a model of up to ${fits} bytes fits in one.`,
  );
  assert.equal(await page.isHidden("#share-link"), true);
  assert.equal(await page.evaluate(() => location.hash), "");
  // The largest model that fits: its link opens in a new page with the model in it.
  const largest = filler(fits);
  await page.evaluate((m) => window.playground.setModel(m), largest);
  await page.click("#share");
  const shared = await page.inputValue("#share-link");
  assert.ok(shared.length <= limit && shared.length > limit - 2, `a link of ${shared.length} characters`);
  const other = await open(browser, shared);
  try {
    assert.equal(await other.evaluate(() => window.playground.model()), largest);
  } finally {
    await other.context().close();
  }
});

// The page's reader of clingo's document, fed clingo-wasm's own lines, against the whole document
// parsed at once: the frame is the same, and the witnesses kept are the first ones, or the last
// ones of an optimisation, the others only counted.
test("the runner's reader of clingo's lines: witnesses kept and counted, the document's frame", { skip: noRunner }, async () => {
  const { DocumentLines } = await import(runner);
  const { default: createClingo } = await import(path.join(top, "web", "node_modules", "clingo-wasm", "dist", "clingo.js"));
  let lines;
  const clingo = await createClingo({ print: (l) => lines.push(l), printErr: () => {} });
  const cases = [
    // Atoms whose strings hold brackets, braces, commas, quotes and backslashes.
    { program: '{a;b;c}. p("x,]}{\\\\"). q("\\"[", "]").', options: "0", keep: 3, last: false },
    // More witnesses than kept in an optimisation: the last ones, the best among them.
    { program: "{a(1..12)}. :- not a(1). #maximize{X:a(X)}. #minimize{1,X:a(X)}.", options: "0", keep: 2, last: true },
    { program: "{a(1..6)}. #minimize{X:a(X)}.", options: "0 --opt-mode=optN", keep: 1, last: true },
    // Nothing to keep.
    { program: "a :- not a.", options: "0", keep: 3, last: false },
  ];
  for (const c of cases) {
    lines = [];
    clingo.ccall("run", "number", ["string", "string"], [c.program, `--outf=2 ${c.options}`]);
    const whole = JSON.parse(lines.join("\n"));
    const witnesses = whole.Call.flatMap((call) => call.Witnesses || []);
    const reader = new DocumentLines(c.keep);
    for (const l of lines) reader.line(l);
    const doc = reader.document();
    assert.equal(reader.found, witnesses.length, c.program);
    assert.equal(reader.last, c.last && witnesses.length > 0, c.program);
    const expected = c.last ? witnesses.slice(-c.keep) : witnesses.slice(0, c.keep);
    assert.deepEqual(doc.Call[0].Witnesses || [], expected, c.program);
    for (const call of [whole, doc]) for (const k of call.Call) delete k.Witnesses;
    assert.deepEqual(doc, whole, c.program);
  }
});
