// The playground's layout at four window sizes in light and dark (screenshots written beside the built
// page, properties measured), what its status says after each action, and solving's views: the plan
// by step of a horizon, the explanation's links into the editor, the optima, the tables' heads.
//   node --test tests/web/layout.test.mjs     (MODASP: the command line, default build/modasp)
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
const reason = missing() || (fs.existsSync(modasp) ? null : `the command line is not built (${modasp})`);
const skip = reason || false;
const shots = path.join(site, "..", "screenshots");

// --solve --json on the model with clingo-wasm as the solver, as the page solves it.
function cliJson(args, model) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "modasp-layout-"));
  try {
    fs.writeFileSync(path.join(dir, "model.ma"), model);
    const r = spawnSync(modasp, [...args, "--json", "model.ma"], {
      cwd: dir, encoding: "utf8", env: { ...process.env, MODASP_CLINGO: wrapper } });
    return JSON.parse(r.stdout);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

let server;
let browser;
before(async () => {
  if (skip) return;
  server = await serve();
  browser = await launch();
  fs.mkdirSync(shots, { recursive: true });
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openAt(width, height, colorScheme = "light") {
  const page = await open(browser, server.url, { colorScheme });
  await page.setViewportSize({ width, height });
  return page;
}

// Presses a control, through the menu where a narrow screen folds it there, and waits until the
// page counts one more of `what` (checks, translations, solves).
async function press(page, id, what) {
  const before = await page.evaluate((w) => Number(document.body.dataset[w] || 0), what);
  if (!(await page.isVisible(`#${id}`))) await page.click("#menu");
  await page.click(`#${id}`);
  await page.waitForFunction(([w, n]) => Number(document.body.dataset[w] || 0) > n, [what, before], { timeout: 60000 });
}

// A new text in the editor, and its check done.
async function setModel(page, model) {
  const before = await page.evaluate(() => Number(document.body.dataset.checks || 0));
  await page.evaluate((m) => window.playground.setModel(m), model);
  await page.waitForFunction((n) => Number(document.body.dataset.checks || 0) > n, before);
}

// Lines wider than any window, in the editor, in both programs (the objects' declaration, the raw
// atom) and in the answers (a table's values, an atom).
const wide = "very_long_object_name_".repeat(7);
const wideModel =
  "% Lines wider than any window.\n:- sorts item; name.\n" +
  `:- objects 1..3 :: item; ${wide}a, ${wide}b :: name.\n` +
  ":- constants label(item) :: name.\n:- variables X :: item; N :: name.\n{label(X) = N}.\n" +
  `#BEGIN_ASP\nfar(${"a".repeat(300)}).\n#END_ASP.\n`;

// What the layout is: measured in the page.
function measure() {
  const rect = (e) => e.getBoundingClientRect();
  const shown = (e) => e && getComputedStyle(e).display !== "none" && rect(e).width > 0 && rect(e).height > 0;
  const header = document.querySelector("header");
  // The header's items (those of #controls are its own, by display: contents) and their rows.
  const items = [...header.children, ...document.getElementById("controls").children].filter(shown);
  const tops = items.map((e) => rect(e).top);
  const bottoms = items.map((e) => rect(e).bottom);
  const tallest = Math.max(...items.map((e) => rect(e).height));
  // A transparent surface covers nothing: it counts as of neither theme.
  const luminance = (e) => {
    const [r, g, b, a = 1] = getComputedStyle(e).backgroundColor.match(/[\d.]+/g).map(Number);
    return a === 0 ? NaN : (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
  };
  const pane = [...document.querySelectorAll(".pane")].find((p) => !p.hidden);
  const surfaces = { html: document.documentElement, body: document.body, header, editor: document.querySelector("#editor .cm-editor"),
    gutters: document.querySelector("#editor .cm-gutters"), outputs: document.getElementById("outputs"),
    tabs: document.getElementById("tabs"), pane, footer: document.querySelector("footer") };
  return {
    oneRow: Math.max(...bottoms) - Math.min(...tops) <= tallest + 1,
    editorShare: rect(document.getElementById("editor")).width / innerWidth,
    pageScrollsSideways: document.documentElement.scrollWidth > innerWidth || document.body.scrollWidth > innerWidth,
    outputsRight: rect(document.getElementById("outputs")).right,
    editorShown: shown(document.getElementById("editor")),
    outputsShown: shown(document.getElementById("outputs")),
    views: shown(document.getElementById("views")),
    menu: shown(document.getElementById("menu")),
    controls: shown(document.getElementById("models")),
    // The surfaces whose colour is not of the theme (luminance of a dark colour is below 0.2).
    offTheme: Object.entries(surfaces).filter(([, e]) => {
      const l = luminance(e);
      return document.documentElement.dataset.theme === "dark" ? !(l < 0.2) : !(l > 0.8);
    }).map(([name]) => name),
    answersHeight: pane && pane.id === "pane-answers" ? rect(pane).height : 0,
  };
}

const sizes = [[1280, 800], [1366, 768], [1920, 1080], [390, 844]];
for (const [width, height] of sizes) {
  for (const scheme of ["light", "dark"]) {
    const phone = width < 700;
    test(`${width}x${height} ${scheme}: the layout holds when loaded, with a wide program and with answers`, { skip }, async () => {
      const page = await openAt(width, height, scheme);
      try {
        const check = async (state) => {
          await page.screenshot({ path: path.join(shots, `${width}x${height}-${scheme}-${state}.png`) });
          const m = await page.evaluate(measure);
          const where = `${state}: ${JSON.stringify(m)}`;
          assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), scheme);
          assert.equal(m.pageScrollsSideways, false, where);
          assert.ok(m.outputsRight <= width + 0.5 || !m.outputsShown, where);
          assert.deepEqual(m.offTheme, [], where);
          assert.ok(m.oneRow, where);
          if (phone) {
            // Two views, one at a time; the controls folded into the menu.
            assert.ok(m.views && m.menu && !m.controls, where);
            assert.notEqual(m.editorShown, m.outputsShown, where);
          } else {
            assert.ok(m.editorShare >= 0.4, where);
            assert.ok(m.editorShown && m.outputsShown && !m.views && !m.menu, where);
          }
          return m;
        };
        await check("loaded");
        await setModel(page, wideModel);
        await press(page, "translate", "translations");
        await page.click('[data-tab="clingo"]');
        assert.ok((await page.textContent("#out-clingo")).includes(`far(${"a".repeat(300)})`));
        await check("program");
        await press(page, "solve", "solves");
        assert.equal(await page.$eval("#answers-summary", (e) => e.dataset.status), "10");
        const m = await check("answers");
        // The answers fill their view, not just a heading's height.
        assert.ok(m.answersHeight > height / 2, JSON.stringify(m));
        if (phone) {
          await page.click('#views [data-view="editor"]');
          const model = await page.evaluate(measure);
          assert.deepEqual([model.editorShown, model.outputsShown], [true, false]);
          await page.click("#menu");
          const menu = await page.evaluate(measure);
          assert.ok(menu.controls && !menu.pageScrollsSideways, JSON.stringify(menu));
          await page.screenshot({ path: path.join(shots, `${width}x${height}-${scheme}-menu.png`) });
          await page.keyboard.press("Escape");
          assert.equal(await page.isVisible("#models"), false);
        }
      } finally {
        await page.context().close();
      }
    });
  }
}

test("dark colours follow the system's preference until the user picks", { skip }, async () => {
  const page = await openAt(1280, 800, "light");
  try {
    const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
    assert.equal(await theme(), "light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    await page.click("#theme");
    assert.equal(await theme(), "light");
    await page.emulateMedia({ colorScheme: "light" });
    await page.emulateMedia({ colorScheme: "dark" });
    assert.equal(await theme(), "light");
  } finally {
    await page.context().close();
  }
});

// The status, the tabs' counts and the Example menu after each action, on one page.
test("the status and the counts describe the last action on the current text", { skip }, async () => {
  const page = await openAt(1280, 800);
  const status = () => page.textContent("#status");
  const count = (id) => page.textContent(`#${id}-count`);
  try {
    assert.equal(await page.inputValue("#examples"), "graph_colouring");
    await press(page, "translate", "translations");
    assert.match(await status(), /^Translated: no errors or warnings \(exit status 0\)\.$/);
    // Three errors typed after the translation: the check has the last word.
    await page.click(".cm-content .cm-line:nth-child(3)");
    await page.keyboard.press("End");
    await page.keyboard.type(" p(X <- . q(( . r)).");
    await page.waitForSelector(".cm-lintRange-error");
    await page.waitForFunction(() => /^Checked: /.test(document.getElementById("status").textContent));
    const errors = Number((await status()).match(/(\d+) errors?/)[1]);
    assert.ok(errors >= 1, await status());
    assert.equal(Number(await count("diagnostics")), errors);
    assert.equal(await page.inputValue("#examples"), "");
    assert.equal(await page.$eval("#examples", (e) => e.selectedOptions[0].textContent), "(your model)");
    // Solving it says why it was not solved, with the same count.
    await press(page, "solve", "solves");
    assert.match(await status(), new RegExp(`^The model has errors, not solved: ${errors} errors? .*\\(exit status 1\\)\\.$`));
    // Solved, then edited: the answers stay, marked as of an earlier text, and lose their count.
    await page.selectOption("#examples", "colouring_choice");
    await page.waitForFunction(() => /^Checked: no errors/.test(document.getElementById("status").textContent));
    await press(page, "solve", "solves");
    assert.match(await status(), /^SATISFIABLE, 1\+ answer set \(exit status 10\)\.$/);
    assert.equal(await count("answers"), "1+");
    assert.equal(await page.isVisible("#answers-stale"), false);
    // A switch changes the program as an edit does.
    await page.check("#opt-p");
    await page.waitForFunction(() => /^Checked: /.test(document.getElementById("status").textContent));
    assert.equal(await count("answers"), "");
    assert.equal(await page.isVisible("#answers-stale"), true);
    await press(page, "solve", "solves");
    assert.equal(await count("answers"), "1+");
    assert.equal(await page.isVisible("#answers-stale"), false);
    await page.click(".cm-content .cm-line:nth-child(1)");
    await page.keyboard.type("% edited\n");
    await page.waitForFunction(() => /^Checked: no errors/.test(document.getElementById("status").textContent));
    assert.equal(await count("answers"), "");
    assert.equal(await page.isVisible("#answers-stale"), true);
    assert.equal(await page.$$eval("#answers section.answer", (s) => s.length), 1);
    assert.equal(await page.inputValue("#examples"), "");
  } finally {
    await page.context().close();
  }
});

// Three disks from the left peg to the right one with at most one move a step: 7 moves at the least.
const hanoi = `% Tower of Hanoi: three disks (1 the smallest) from the left peg to the right one.
#const n = 10.
:- sorts disk; peg; step >> astep.
:- objects 1..3 :: disk; left, middle, right :: peg.
:- objects 0..n :: step; 0..n-1 :: astep.
:- constants on(disk, step) :: peg.
:- constants move(disk, peg, astep), moved(disk, astep) :: boolean.
:- variables D, D1 :: disk; P, P1 :: peg; T :: astep.
#hide.
#show move/4.
on(D,0) = left.
{move(D,P,T)}.
move(D,P,T) = false <- not move(D,P,T).
<- astep(T) & 2{move(Dm,Pm,T) : disk(Dm) : peg(Pm)}.
<- move(D,P,T) & on(D,T) = P.
<- move(D,P,T) & on(D,T) = P1 & on(D1,T) = P1 & D1 < D.
<- move(D,P,T) & on(D1,T) = P & D1 < D.
moved(D,T) <- move(D,P,T).
moved(D,T) = false <- not moved(D,T).
on(D,T + 1) = P <- move(D,P,T).
on(D,T + 1) = P <- on(D,T) = P & not moved(D,T).
<- not (on(1,n) = right & on(2,n) = right & on(3,n) = right).
`;

test("a Tower of Hanoi solved with the horizon the field offers: the 7-move plan, by step", { skip }, async () => {
  const page = await openAt(1366, 768);
  try {
    await setModel(page, hanoi);
    const offered = await page.$$eval("#horizons option", (options) => options.map((o) => o.value));
    assert.deepEqual(offered, ["n"]);
    await page.fill("#horizon", offered[0]);
    await press(page, "solve", "solves");
    assert.equal(await page.textContent("#answers .horizon"), "Horizon: n = 7");
    const grid = await page.$eval('table.plan[data-constant="move/3"]', (t) => ({
      heads: [...t.tHead.rows[0].cells].map((c) => c.textContent),
      rows: [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
    }));
    assert.deepEqual(grid.heads, ["disk", "peg", "0", "1", "2", "3", "4", "5", "6"]);
    // Each step's move, read off its column; played on the pegs, every move is legal and the tower
    // ends on the right.
    const moves = grid.heads.slice(2).map((step, k) => {
      const marked = grid.rows.filter((r) => r[2 + k] === "✓");
      assert.equal(marked.length, 1, `step ${step}: ${JSON.stringify(marked)}`);
      return { disk: Number(marked[0][0]), to: marked[0][1] };
    });
    const pegs = { left: [3, 2, 1], middle: [], right: [] };
    for (const { disk, to } of moves) {
      const from = Object.keys(pegs).find((p) => pegs[p].at(-1) === disk);
      assert.ok(from && from !== to, `disk ${disk} is not on top of a peg other than ${to}`);
      assert.ok(!pegs[to].length || pegs[to].at(-1) > disk, `disk ${disk} onto a smaller one on ${to}`);
      pegs[to].push(pegs[from].pop());
    }
    assert.deepEqual(pegs.right, [3, 2, 1]);
    // The moves are the command line's.
    const expected = cliJson(["--solve", "--horizon=n"], hanoi);
    const want = Object.entries(expected.answers[0].values).filter(([, v]) => v === true).map(([k]) => k).sort();
    assert.deepEqual(moves.map(({ disk, to }, t) => `move(${disk},${to},${t})`).sort(), want);
    // From 8 steps on, one step is idle: its column stands, empty.
    await page.fill("#horizon", "n=8..9");
    await press(page, "solve", "solves");
    assert.equal(await page.textContent("#answers .horizon"), "Horizon: n = 8");
    const columns = await page.$eval('table.plan[data-constant="move/3"]', (t) =>
      [...t.tHead.rows[0].cells].slice(2).map((c, k) => [c.textContent,
        [...t.tBodies[0].rows].filter((r) => r.cells[2 + k].textContent === "✓").length]));
    assert.deepEqual(columns.map(([step]) => step), ["0", "1", "2", "3", "4", "5", "6", "7"]);
    assert.deepEqual(columns.map(([, marks]) => marks).sort(), [0, 1, 1, 1, 1, 1, 1, 1]);
  } finally {
    await page.context().close();
  }
});

// Two constraints eighty lines apart that cannot both hold with f's one value.
const filler = (from) => Array.from({ length: 80 }, (_, i) => `% filler ${from + i}\n`).join("");
const unsatisfiable =
  ":- sorts s.\n:- objects a, b :: s.\n:- constants f :: s.\n:- variables C :: s.\n{f = C}.\n" +
  filler(6) + "<- f = a.\n" + filler(87) + "<- f = b.\n";

for (const [width, height] of [[1366, 768], [390, 844]]) {
  test(`${width}x${height}: an unsatisfiable model's explanation, each line a link into the editor`, { skip }, async () => {
    const page = await openAt(width, height);
    try {
      await setModel(page, unsatisfiable);
      await press(page, "solve", "solves");
      assert.match(await page.textContent("#answers-summary"), /^UNSATISFIABLE/);
      // Solved without --explain: the page offers it.
      await press(page, "explain-again", "solves");
      assert.equal(await page.isChecked("#explain"), true);
      const links = await page.$$eval("ul.explanation button.line", (b) => b.map((e) => Number(e.dataset.line)));
      assert.deepEqual(links, [3, 86, 167]);
      const texts = await page.$$eval("ul.explanation li", (l) => l.map((e) => e.textContent));
      assert.deepEqual(texts.slice(1), ["line 86: <- f = a.", "line 167: <- f = b."]);
      for (const line of [167, 86, 3]) {
        if (width < 700) await page.click('#views [data-view="outputs"]');
        await page.click(`ul.explanation button.line[data-line="${line}"]`);
        // The editor shows that line, selected, inside its visible part.
        const inside = () => {
          const selected = document.querySelector(".cm-activeLine");
          const box = document.getElementById("editor").getBoundingClientRect();
          const r = selected.getBoundingClientRect();
          return r.top >= box.top && r.bottom <= box.bottom && r.width > 0;
        };
        await page.waitForFunction(inside, null, { timeout: 2000 });
        assert.equal(await page.textContent(".cm-activeLine"), unsatisfiable.split("\n")[line - 1]);
        assert.equal(await page.evaluate(() => String(window.getSelection())), unsatisfiable.split("\n")[line - 1]);
      }
    } finally {
      await page.context().close();
    }
  });
}

test("optimisation: each optimum's costs, the optimum, the count of optima as --solve=0 finds them", { skip }, async () => {
  const model = fs.readFileSync(path.join(top, "examples", "seating.ma"), "utf8");
  const expected = cliJson(["--solve=0"], model);
  assert.ok(expected.optimal >= 2);
  const page = await openAt(1280, 800);
  try {
    await page.selectOption("#examples", "seating");
    await page.fill("#models", "0");
    await press(page, "solve", "solves");
    const costs = expected.answers[0].costs.join(" ");
    assert.equal(await page.textContent("#answers .optimum"), `Optimum: cost ${costs}`);
    assert.match(await page.textContent("#answers-summary"), new RegExp(`^OPTIMUM FOUND · ${expected.models} answer sets · ${expected.optimal} optimal`));
    const headings = await page.$$eval("#answers section.answer h3 .costs", (h) => h.map((e) => e.textContent));
    assert.deepEqual(headings, expected.answers.map((a) => `cost ${a.costs.join(" ")} · optimal`));
    // The tables are headed by the argument sorts.
    const heads = await page.$$eval("#answers section.answer:first-of-type table.constant", (tables) =>
      Object.fromEntries(tables.map((t) => [t.dataset.constant, [...t.tHead.rows[0].cells].map((c) => c.textContent)])));
    assert.deepEqual(heads, { "seat/1": ["guest", "value"] });
  } finally {
    await page.context().close();
  }
});
