// The playground in a real browser (Debian's chromium, headless, through playwright-core) against
// the built folder served on 127.0.0.1, compared with the command line:
//   node --test tests/web/browser.test.mjs     (MODASP: the command line, default build/modasp)
// Every test reports skipped where chromium, the built page or the packages are missing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { top, site, serve, missing, launch, open } from "./harness.mjs";

const modasp = path.resolve(process.env.MODASP || path.join(top, "build", "modasp"));
const wrapper = path.join(top, "web", "tools", "clingo-wasm.mjs");
const examples = fs.readdirSync(path.join(top, "examples")).filter((f) => f.endsWith(".ma")).sort();
const reason = missing() || (fs.existsSync(modasp) ? null : `the command line is not built (${modasp})`);
// node:test skips on any skip value but false or undefined.
const skip = reason || false;

// The command line on the model saved as model.ma (the name the page gives it), in a folder of its own.
function cli(args, model, env = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "modasp-web-"));
  try {
    fs.writeFileSync(path.join(dir, "model.ma"), model);
    const r = spawnSync(modasp, [...args, "model.ma"], { cwd: dir, encoding: "utf8", env: { ...process.env, ...env } });
    return { stdout: r.stdout, stderr: r.stderr, status: r.status };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

let server;
let browser;
let page;
before(async () => {
  if (skip) return;
  server = await serve();
  browser = await launch();
  page = await open(browser, server.url);
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Clicks a button and waits until the page counts one more of `what` (checks, translations, solves).
async function clickAndWait(id, what) {
  const before = await page.evaluate((w) => Number(document.body.dataset[w] || 0), what);
  await page.click(`#${id}`);
  await page.waitForFunction(([w, n]) => Number(document.body.dataset[w] || 0) > n, [what, before], { timeout: 60000 });
}

async function setSwitches(on) {
  for (const flag of ["p", "t", "y", "a"]) await page.setChecked(`#opt-${flag}`, on.includes(flag));
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);

test("the page loads from its own folder alone, without errors", { skip }, async () => {
  assert.deepEqual(page.errors, []);
  const outside = page.requests.filter((u) => !u.startsWith(server.url));
  assert.deepEqual(outside, []);
  for (const file of ["translator.wasm", "clingo.wasm", "examples.json"])
    assert.ok(fs.existsSync(path.join(site, file)), `${file} is not in the page's folder`);
});

// Each bundled example from the menu, translated with no switch and with all four: both programs
// byte for byte the command line's.
for (const example of examples) {
  for (const switches of ["", "ptya"]) {
    const name = example.replace(/\.ma$/, "");
    test(`${name}${switches ? " -" + switches.split("").join(" -") : ""}: the programs of the command line`, { skip }, async () => {
      const model = fs.readFileSync(path.join(top, "examples", example), "utf8");
      await setSwitches(switches);
      await page.selectOption("#examples", name);
      assert.equal(await page.evaluate(() => window.playground.model()), model);
      await clickAndWait("translate", "translations");
      const flags = switches.split("").map((f) => `-${f}`);
      assert.equal(await text("#out-classic"), cli(flags, model).stdout);
      assert.equal(await text("#out-clingo"), cli(["--clingo", ...flags], model).stdout);
    });
  }
}

// The answers table against --solve run with clingo-wasm behind MODASP_CLINGO: the same answer sets.
test("colouring_choice: all answer sets, as --solve=0 finds them", { skip }, async () => {
  const model = fs.readFileSync(path.join(top, "examples", "colouring_choice.ma"), "utf8");
  const expected = JSON.parse(cli(["--solve=0", "--json"], model, { MODASP_CLINGO: wrapper }).stdout);
  assert.equal(expected.models, 18);
  await setSwitches("");
  await page.selectOption("#examples", "colouring_choice");
  await page.fill("#models", "0");
  await clickAndWait("solve", "solves");
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.models), "18");
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.status), "30");
  // Each answer read back from its tables and lists: constant(args) = value, and the true booleans.
  const shown = await page.$$eval("#answers section.answer", (sections) =>
    sections.map((s) => {
      const facts = [];
      for (const table of s.querySelectorAll("table.constant")) {
        const name = table.dataset.constant.replace(/\/\d+$/, "");
        for (const row of table.tBodies[0].rows) {
          const cells = [...row.cells].map((c) => c.textContent);
          const value = cells.pop();
          facts.push(`${name}${cells.length ? `(${cells.join(",")})` : ""} = ${value}`);
        }
      }
      for (const li of s.querySelectorAll("ul.booleans li")) facts.push(li.textContent);
      for (const li of s.querySelectorAll("ul.atoms li")) facts.push(`atom ${li.textContent}`);
      return facts.sort().join("; ");
    }),
  );
  const want = expected.answers.map((a) => {
    const facts = [];
    for (const [key, value] of Object.entries(a.values)) {
      if (value === true) facts.push(key);
      else if (value !== false) facts.push(`${key} = ${value}`);
    }
    for (const atom of a.atoms) facts.push(`atom ${atom}`);
    return facts.sort().join("; ");
  });
  assert.deepEqual([...shown].sort(), [...want].sort());
  assert.equal(new Set(shown).size, 18);
  await page.click('[data-tab="answers"]');
  await page.screenshot({ path: path.join(site, "..", "playground-answers.png") });
});

// Solving's steps through the page's controls against --solve with clingo-wasm: standard output (the
// Text pane), standard error (the Diagnostics pane) and the exit status alike.
const raw = (lines) => `:- sorts item.\n:- objects 1..3 :: item.\n#BEGIN_ASP\n${lines}#END_ASP.\n`;
const solvings = [
  // The least horizon with an answer set, after three without.
  { name: "blocks_plan --horizon=horizon", example: "blocks_plan", horizon: "horizon", args: ["--horizon=horizon"] },
  // No answer set up to the horizon's last value, then the constraints that cannot hold together.
  { name: "river_crossing --horizon=h=0..5 --explain", example: "river_crossing", horizon: "h=0..5", explain: true,
    args: ["--horizon=h=0..5", "--explain"] },
  // clingo's messages at the model's lines, in a raw block.
  { name: "a raw block with atoms in no head", model: raw("p :- q.\n r :- s.\n"), args: [] },
  // A solver that fails: its messages, then modasp's.
  { name: "a raw block with an unsafe variable", model: raw("big(X) :- X > 2.\n"), args: [] },
];
for (const c of solvings) {
  test(`${c.name}: what --solve prints`, { skip }, async () => {
    const model = c.model || fs.readFileSync(path.join(top, "examples", `${c.example}.ma`), "utf8");
    const expected = cli(["--solve", ...c.args], model, { MODASP_CLINGO: wrapper });
    await setSwitches("");
    await page.evaluate((m) => window.playground.setModel(m), model);
    await page.fill("#models", "1");
    await page.fill("#horizon", c.horizon || "");
    await page.setChecked("#explain", !!c.explain);
    try {
      await clickAndWait("solve", "solves");
      assert.equal(await text("#out-text"), expected.stdout);
      assert.equal(await text("#out-diagnostics"), expected.stderr);
      const step = await page.evaluate(() => window.playground.answers());
      assert.equal(step.status, expected.status);
      if (expected.status === 2) return assert.match(await text("#status"), /solver failed/);
      assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.status), String(expected.status));
      // The answers' table is made from the same steps with --json: the horizon's line is the text's
      // (which also names the last value tried).
      if (c.horizon) assert.ok(expected.stdout.split("\n")[0].startsWith(await text("#answers .horizon")));
    } finally {
      await page.fill("#horizon", "");
      await page.setChecked("#explain", false);
    }
  });
}

test("a model with an error is not solved: its messages are the command line's", { skip }, async () => {
  const model = "p(X) <- q(X.\n";
  await page.evaluate((m) => window.playground.setModel(m), model);
  await clickAndWait("solve", "solves");
  const expected = cli(["--solve"], model, { MODASP_CLINGO: wrapper });
  assert.equal(expected.status, 1);
  assert.equal(await text("#out-diagnostics"), expected.stderr);
  assert.match(await text("#status"), /not solved/);
});

test("stop: the answer sets found so far, as an interrupted search (status 11)", { skip }, async () => {
  // 2^40 answer sets: the search never ends by itself.
  const model =
    ":- sorts item; colour.\n:- objects 1..40 :: item; a, b :: colour.\n:- constants pick(item) :: colour.\n" +
    ":- variables X :: item; C :: colour.\n{pick(X) = C}.\n";
  await page.evaluate((m) => window.playground.setModel(m), model);
  await page.fill("#models", "0");
  const before = await page.evaluate(() => Number(document.body.dataset.solves || 0));
  await page.click("#solve");
  await page.waitForFunction(() => /so far/.test(document.getElementById("status").textContent), null, { timeout: 60000 });
  await page.click("#stop");
  await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before, { timeout: 60000 });
  const status = await page.$eval("#answers-summary", (e) => e.dataset.status);
  const models = Number(await page.$eval("#answers-summary", (e) => e.dataset.models));
  assert.equal(status, "11");
  assert.ok(models >= 1);
  assert.match(await text("#answers-summary"), /SATISFIABLE \(stopped\) · \d+\+ answer sets?/);
  // A new solve starts a new solver.
  await page.fill("#models", "1");
  await clickAndWait("solve", "solves");
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.models), "1");
});

test("a typo typed in the editor: its diagnostic at its line, as --check says it", { skip }, async () => {
  const model = fs.readFileSync(path.join(top, "examples", "colouring_choice.ma"), "utf8");
  await page.evaluate((m) => window.playground.setModel(m), model);
  await page.waitForFunction(() => /No messages/.test(document.getElementById("out-diagnostics").textContent));
  // The cursor at the end of line 5, then a statement with a typo typed key by key.
  const line = 5;
  await page.click(`.cm-content .cm-line:nth-child(${line})`);
  await page.keyboard.press("End");
  const before = await page.evaluate(() => Number(document.body.dataset.checks || 0));
  await page.keyboard.type(" paint(1) = red gren.");
  await page.waitForFunction((n) => Number(document.body.dataset.checks || 0) > n, before);
  await page.waitForSelector(".cm-lintRange-error");
  const typed = await page.evaluate(() => window.playground.model());
  const expected = cli(["--check"], typed);
  assert.equal(expected.status, 1);
  assert.match(expected.stderr, new RegExp(`^model\\.ma:${line}:`));
  assert.equal(await text("#out-diagnostics"), expected.stderr);
  // The mark stands on that line of the editor.
  const marked = await page.$$eval(".cm-content .cm-line", (lines) =>
    lines.map((l, i) => (l.querySelector(".cm-lintRange-error") ? i + 1 : 0)).filter((n) => n));
  assert.deepEqual(marked, [line]);
});

test("share by link: the model and the switches come back in a new page", { skip }, async () => {
  const model = "% shared ✓\n:- sorts s.\n:- objects a, b :: s.\n:- constants f :: s.\nf = a.\n";
  await page.evaluate((m) => window.playground.setModel(m), model);
  await setSwitches("pa");
  await page.click("#share");
  const link = await page.inputValue("#share-link");
  assert.ok(link.startsWith(server.url + "#"), link);
  assert.ok(!link.split("#")[0].includes("model"), "the model must stay in the fragment");
  const other = await open(browser, link);
  try {
    assert.equal(await other.evaluate(() => window.playground.model()), model);
    assert.deepEqual(
      await Promise.all(["p", "t", "y", "a"].map((f) => other.isChecked(`#opt-${f}`))),
      [true, false, false, true],
    );
    assert.deepEqual(other.errors, []);
  } finally {
    await other.context().close();
  }
});

test("dark colours: the system's choice, and the button's", { skip }, async () => {
  const dark = await open(browser, server.url, { colorScheme: "dark" });
  try {
    assert.equal(await dark.evaluate(() => document.documentElement.dataset.theme), "dark");
    const background = () => dark.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const darkBackground = await background();
    await dark.click("#theme");
    assert.equal(await dark.evaluate(() => document.documentElement.dataset.theme), "light");
    assert.notEqual(await background(), darkBackground);
  } finally {
    await dark.context().close();
  }
});
