// The playground as a consultant, in chromium against the command line: a value of the answers
// fixed ("fix it") and the consequences that follow, assumptions taken out again, assumptions that
// leave no answer set, and "why?" on a value.
//   node --test tests/web/consultant.test.mjs     (MODASP: the command line, default build/modasp)
// Every test reports skipped where chromium, the built page or the packages are missing.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { top, missing, sharedPage } from "./harness.mjs";

const modasp = path.resolve(process.env.MODASP || path.join(top, "build", "modasp"));
const reason = missing() || (fs.existsSync(modasp) ? null : `the command line is not built (${modasp})`);
const skip = reason || false;
const colouring = fs.readFileSync(path.join(top, "examples", "colouring_choice.ma"), "utf8");

// The command line on the model saved as model.ma, the name the page gives it.
function cli(args, model) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "modasp-consult-"));
  try {
    fs.writeFileSync(path.join(dir, "model.ma"), model);
    return spawnSync(modasp, [...args, "model.ma"], { cwd: dir, encoding: "utf8" });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
const assumed = (atoms) => atoms.map((a) => `--assume=${a}`);

// --solve --consequences under the assumptions, as the page lists them: each instance's key, its
// values, whether it may have none, whether it is forced.
function expectedConsequences(atoms, model = colouring) {
  const r = cli(["--solve", "--consequences", "--json", ...assumed(atoms)], model);
  assert.equal(r.status, 30, r.stderr);
  return JSON.parse(r.stdout).consequences.map((c) => ({
    key: c.args.length ? `${c.constant}(${c.args.join(",")})` : c.constant,
    values: c.values.map(String),
    none: c.none,
    forced: c.forced,
  }));
}
function shownConsequences() {
  return page.$$eval("#answers table.consequence", (tables) =>
    tables.flatMap((t) =>
      [...t.tBodies[0].rows].map((row) => {
        const cells = [...row.cells];
        const values = cells.pop();
        const name = t.dataset.constant.replace(/\/\d+$/, "");
        return {
          key: cells.length ? `${name}(${cells.map((c) => c.textContent).join(",")})` : name,
          values: [...values.querySelectorAll(".choice:not(.none)")].map((c) => c.textContent),
          none: values.querySelector(".choice.none") !== null,
          forced: row.dataset.forced === "true",
        };
      }),
    ),
  );
}

let page;
sharedPage(skip, (shared) => {
  page = shared.page;
});

const solves = () => page.evaluate(() => Number(document.body.dataset.solves || 0));
async function untilSolved(before) {
  await page.waitForFunction((n) => Number(document.body.dataset.solves || 0) > n, before, { timeout: 60000 });
}
async function solve(models) {
  const before = await solves();
  await page.fill("#models", String(models));
  await page.click("#solve");
  await untilSolved(before);
}
// Opens the menu of a value and picks "fix it" or "why?"; resolves once that solve is over.
async function ask(selector, choice) {
  const before = await solves();
  await page.click(selector);
  await page.click(`#consult-${choice}`);
  await untilSolved(before);
}
const assumptionsShown = () => page.$$eval("#assumptions .assumption", (a) => a.map((e) => e.dataset.atom));
// The example afresh (which clears the assumptions), its first answer set solved.
async function freshColouring() {
  await page.selectOption("#examples", "colouring_choice");
  assert.equal(await page.evaluate(() => window.playground.model()), colouring);
  await page.setChecked("#explain", false);
  await solve(1);
  assert.deepEqual(await assumptionsShown(), []);
}
const firstValue = (id) => `#answers section.answer[data-answer="1"] table.constant[data-constant="paint/1"] tbody tr:nth-child(${id}) td.value`;
const atomOf = (selector) => page.$eval(selector, (e) => e.dataset.atom);

test("fix it on a value of an answer, then on a value of its consequences: the command line's consequences", { skip }, async () => {
  await freshColouring();
  const first = await atomOf(firstValue(1));
  assert.match(first, /^paint\(1\) = (red|green|blue)$/);
  await ask(firstValue(1), "fix");
  assert.deepEqual(await assumptionsShown(), [first]);
  assert.deepEqual(await shownConsequences(), expectedConsequences([first]));
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.status), "30");
  // A forced value is not offered to be fixed again; a value that is open is.
  await page.click('#answers tr[data-forced="true"] .choice');
  assert.equal(await page.isVisible("#consult-fix"), false);
  await page.keyboard.press("Escape");
  const open = '#answers table.consequence tr[data-forced="false"] .choice';
  const second = await atomOf(open);
  await ask(open, "fix");
  assert.deepEqual(await assumptionsShown(), [first, second]);
  const expected = expectedConsequences([first, second]);
  assert.deepEqual(await shownConsequences(), expected);
  // Two neighbours fixed leave their common neighbour one colour: more is forced than before.
  assert.ok(expected.filter((c) => c.forced).length > 2);
  const marked = await page.$$eval("#answers .choice.assumed", (c) => c.map((e) => e.dataset.atom).sort());
  assert.deepEqual(marked, [first, second].sort());
});

test("an assumption taken out: the consequences of the others; the last one: the plain answer sets", { skip }, async () => {
  await freshColouring();
  const one = await atomOf(firstValue(1));
  await ask(firstValue(1), "fix");
  // The answer sets under the assumption, by Solve: the assumptions apply to it too.
  await solve(0);
  const under = JSON.parse(cli(["--solve=0", "--json", ...assumed([one])], colouring).stdout);
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.models), String(under.models));
  assert.ok(under.models < 18);
  assert.equal(await page.isVisible("#consult-view"), true);
  const two = await atomOf(firstValue(2));
  await ask(firstValue(2), "fix");
  assert.deepEqual(await shownConsequences(), expectedConsequences([one, two]));

  let before = await solves();
  await page.click(`#assumptions .assumption[data-atom="${one}"] .remove`);
  await untilSolved(before);
  assert.deepEqual(await assumptionsShown(), [two]);
  assert.deepEqual(await shownConsequences(), expectedConsequences([two]));

  before = await solves();
  await page.click(`#assumptions .assumption[data-atom="${two}"] .remove`);
  await untilSolved(before);
  assert.equal(await page.isVisible("#assumptions"), false);
  assert.equal(await page.$$eval("#answers table.consequence", (t) => t.length), 0);
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.models), "18");
});

test("an assumption that leaves no answer set says so, and its explanation names it", { skip }, async () => {
  await freshColouring();
  const atom = await atomOf(firstValue(1));
  // The model edited so that the value of the answers shown can no longer hold; fixing it then.
  const edited = `${colouring}<- ${atom}.\n`;
  await page.evaluate((m) => window.playground.setModel(m), edited);
  await ask(firstValue(1), "fix");
  assert.match(await page.textContent("#answers-summary"), /^UNSATISFIABLE/);
  assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.status), "20");
  assert.equal(await page.textContent("#answers .no-answer"), "No answer set under these assumptions.");
  const before = await solves();
  await page.click("#explain-again");
  await untilSolved(before);
  const r = cli(["--solve", "--consequences", "--explain", "--json", ...assumed([atom])], edited);
  assert.equal(r.status, 20, r.stderr);
  const explanation = JSON.parse(r.stdout).explanation;
  const texts = await page.$$eval("#answers ul.explanation li", (l) => l.map((e) => e.textContent));
  assert.deepEqual(texts, explanation.map((c) => (c.line === null ? c.text : `line ${c.line}: ${c.text}`)));
  assert.equal(texts[0], `assumed ${atom}`);
  assert.equal(texts.at(-1), `line ${edited.split("\n").length - 1}: <- ${atom}.`);
  await page.setChecked("#explain", false);
});

test("why? on a value: its derivation, each statement a link to its line, where the build gives it", { skip }, async () => {
  await freshColouring();
  const answers = await page.$$eval("#answers section.answer", (s) => s.length);
  const cell = firstValue(3);
  const atom = await atomOf(cell);
  // The answer set asked about is pinned by its values, so the command line is asked the same.
  const pins = await page.evaluate(() => {
    const [answer] = window.playground.answers().answers.answers;
    return Object.entries(answer.values).map(([k, v]) => (v === true ? k : v === false ? `-${k}` : `${k} = ${v}`));
  });
  await ask(cell, "why");
  assert.deepEqual(page.errors, []);
  assert.equal(await page.textContent("#why-title"), atom);
  // The answers stay where they were.
  assert.equal(await page.$$eval("#answers section.answer", (s) => s.length), answers);
  const r = cli(["--solve", "--json", `--why=${atom}`, ...assumed(pins)], colouring);
  if (/unrecognised option '--why/.test(r.stderr)) {
    assert.equal(await page.textContent("#why .unavailable"), `"why?" is not available in this build: its solving gives no derivations.`);
    return;
  }
  const why = JSON.parse(r.stdout).answers[0].why;
  assert.equal(why.holds, true);
  const shown = await page.$$eval("#why ul.derivation li[data-atom]", (l) => [...new Set(l.map((e) => e.dataset.atom))].sort());
  assert.deepEqual(shown, [...new Set(why.nodes.map((n) => n.atom))].sort());
  const line = why.nodes[0].line;
  await page.click(`#why ul.derivation button.line[data-line="${line}"] >> nth=0`);
  await page.waitForFunction((l) => document.querySelector(".cm-activeLine")?.textContent === l, colouring.split("\n")[line - 1], { timeout: 2000 });

  // A value that the assumptions force: under them alone, and what rules out its other values.
  await ask(firstValue(1), "fix");
  const open = '#answers table.consequence tr[data-forced="false"] .choice';
  const second = await atomOf(open);
  await ask(open, "fix");
  const forcedValue = '#answers table.consequence tr[data-forced="true"] .choice:not(.assumed)';
  const forcedAtom = await atomOf(forcedValue);
  await ask(forcedValue, "why");
  const both = assumed(await assumptionsShown());
  assert.equal(both.length, 2, second);
  const f = cli(["--solve", "--json", `--why=${forcedAtom}`, ...both], colouring);
  const { forced } = JSON.parse(f.stdout);
  const rules = await page.$$eval("#why ul.explanation li", (l) => l.map((e) => e.textContent));
  assert.deepEqual(rules, forced.by.map((c) => (c.line === null ? c.text : `line ${c.line}: ${c.text}`)));
});
