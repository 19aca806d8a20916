// The answers pane: per answer set, one table per constant (its arguments as columns headed by
// their sorts, then its value) or, for a constant with the horizon's step, its plan by step; the true
// booleans, the other shown atoms and the costs; the count and the solver's status above them, with
// the horizon's value, the optimum and the explanation when there are; the tables a page of answers
// at a time, and while a search runs its count and first answer sets; the consequences of
// assumptions and the derivation of a value. `answers` is the document of --solve --json, as
// solving's steps write it.

// "f(a,g(b),\"c,d\")" -> ["f", ["a", "g(b)", "\"c,d\""]]; "f" -> ["f", []].
export function splitKey(key) {
  const open = key.indexOf("(");
  if (open < 0 || !key.endsWith(")")) return [key, []];
  const args = [];
  let depth = 0;
  let quoted = false;
  let start = open + 1;
  for (let i = start; i < key.length - 1; ++i) {
    const c = key[i];
    if (quoted) {
      if (c === "\\") ++i;
      else if (c === '"') quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === "(") ++depth;
    else if (c === ")") --depth;
    else if (c === "," && depth === 0) {
      args.push(key.slice(start, i));
      start = i + 1;
    }
  }
  args.push(key.slice(start, key.length - 1));
  return [key.slice(0, open), args];
}

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

// The head of a constant's table or grid: each argument's sort as the model declares it ("arg K"
// where the page was not told the sorts).
function argumentHeads(constant, arity) {
  const sorts = constant && constant.sorts.length === arity ? constant.sorts : [];
  return Array.from({ length: arity }, (_, i) => sorts[i] || `arg ${i + 1}`);
}

// A constant's table with its caption and its head: the arguments' sorts, then `last`.
function headedTable(className, name, constant, arity, last) {
  const table = element("table", undefined, className);
  table.dataset.constant = name;
  table.appendChild(element("caption", name));
  const head = table.createTHead().insertRow();
  for (const sort of argumentHeads(constant, arity)) head.appendChild(element("th", sort));
  head.appendChild(element("th", last));
  return table;
}

function constantTable(name, rows, constant) {
  const table = headedTable("constant", name, constant, rows[0].args.length, "value");
  const body = table.createTBody();
  for (const row of rows) {
    const tr = body.insertRow();
    for (const a of row.args) tr.appendChild(element("td", a));
    tr.appendChild(askable(element("td", row.value, "value"), valueAtom(keyOf(name, row.args), row.value)));
  }
  return table;
}

// A constant with the horizon's step among its arguments, as a plan by step: one row per value of
// its other arguments (in the order the answer gives them), one column per step (by value), each
// cell the value at that step; a boolean's true is a check mark and its false a blank, and a row
// that is never true is left out (the moves not made).
function planGrid(name, rows, constant) {
  const step = constant.step;
  const others = (args) => args.filter((_, i) => i !== step);
  const steps = [...new Set(rows.map((r) => r.args[step]))];
  if (steps.every((t) => /^-?\d+$/.test(t))) steps.sort((a, b) => Number(a) - Number(b));
  const cells = new Map(); // the other arguments' text -> {args, by step}
  for (const row of rows) {
    const key = others(row.args).join(",");
    if (!cells.has(key)) cells.set(key, { args: others(row.args), at: new Map() });
    cells.get(key).at.set(row.args[step], row.value);
  }
  const table = element("table", undefined, "plan");
  table.dataset.constant = name;
  const sorts = argumentHeads(constant, rows[0].args.length);
  table.appendChild(element("caption", `${name} by ${sorts[step]}`));
  const head = table.createTHead().insertRow();
  for (const sort of others(sorts)) head.appendChild(element("th", sort));
  for (const t of steps) head.appendChild(element("th", t));
  const body = table.createTBody();
  for (const { args, at } of cells.values()) {
    const values = steps.map((t) => at.get(t));
    if (values.every((v) => v === undefined || v === false)) continue;
    const tr = body.insertRow();
    for (const a of args) tr.appendChild(element("td", a, "key"));
    for (const [k, v] of values.entries()) {
      const td = element("td", v === true ? "✓" : v === false || v === undefined ? "" : v);
      td.dataset.step = steps[k];
      if (v !== undefined && v !== false) askable(td, valueAtom(keyOf(name, withStep(args, step, steps[k])), v));
      tr.appendChild(td);
    }
  }
  if (!body.rows.length) {
    const none = body.insertRow().insertCell();
    none.colSpan = rows[0].args.length - 1 + steps.length;
    none.textContent = "never true";
  }
  return table;
}

// --explain's constraints that cannot hold together, each line a link to it in the editor.
function explanationList(explanation, showLine) {
  const list = element("ul", undefined, "explanation");
  for (const c of explanation) {
    const item = element("li");
    if (c.line === null || !showLine) {
      item.textContent = c.line === null ? c.text : `line ${c.line}: ${c.text}`;
    } else {
      const link = element("button", `line ${c.line}`, "line");
      link.type = "button";
      link.dataset.line = String(c.line);
      link.title = "Show this line in the editor";
      link.onclick = () => showLine(c.line, c.column || 1);
      item.append(link, `: ${c.text}`);
    }
    list.appendChild(item);
  }
  return list;
}

function horizonLine({ name, value }) {
  return element("p", value === null ? `Horizon: ${name}: no answer set` : `Horizon: ${name} = ${value}`, "horizon");
}

// An optimisation's answer: its costs (highest priority first), and whether it is known optimal.
function costsText(costs, optimal) {
  return `cost ${costs.join(" ")}${optimal ? " · optimal" : ""}`;
}
function optimumLine(answers) {
  const best = answers.answers.length ? answers.answers[answers.answers.length - 1].costs : null;
  if (!best) return null;
  const proven = answers.optimal > 0;
  const line = element("p", `${proven ? "Optimum" : "Best found, not proven optimal"}: cost ${best.join(" ")}`, "costs optimum");
  line.title = "the costs by priority, highest first";
  return line;
}

// The solver's worker keeps the first answer sets of a search (the others it counts): the pane and
// the Text pane show no more than these.
export const shownAnswers = 100;
// The answers whose tables are shown at once, and then at each click for more.
const answersPage = 20;

// The answers pane while a search runs: the count so far, and the answer sets found first as the
// solver gives their atoms (or, in an optimisation, the best found so far), until the search ends
// and its answers are read.
export class LiveAnswers {
  // `reasoning`: a run of brave or cautious reasoning, whose models are no answer sets of their own
  // but steps towards the consequences: only that it goes on is shown.
  constructor(pane, { reasoning = false } = {}) {
    pane.replaceChildren();
    this.reasoning = reasoning;
    this.summary = element("p", reasoning ? "Finding the consequences…" : "Solving…", "summary live");
    this.summary.id = "answers-summary";
    this.list = element("ol", undefined, "live");
    this.shown = 0;
    pane.append(this.summary, this.list);
  }

  // `found` answer sets so far in run `run` (1 for the first), `witnesses` the ones kept since the
  // last call (in an optimisation, `last`: the latest found).
  update(run, found, witnesses, last) {
    if (this.reasoning) return;
    this.summary.dataset.found = String(found);
    this.summary.textContent = `Solving${run > 1 ? ` (run ${run})` : ""}… ${found} answer set${found === 1 ? "" : "s"} so far`;
    if (last && witnesses.length) {
      this.list.replaceChildren();
      this.shown = 0;
      witnesses = witnesses.slice(-1);
    }
    for (const w of witnesses) {
      if (this.shown >= answersPage) break;
      const costs = w.Costs ? ` · costs ${w.Costs.join(" ")}` : "";
      this.list.appendChild(element("li", `${w.Value.join(" ")}${costs}`));
      ++this.shown;
    }
  }
}

// One answer set: its costs in the heading (whether known optimal), its values by constant, in the
// reader's order as the document lists them (by constant, then by arguments with integers by value, a
// horizon's steps one after the other), with the heads of the constants' sorts; a constant with the
// horizon's step as a plan by step; true booleans on their own; the other atoms. `declared` maps
// name/arity to the solving's constants, `stepped` says whether any has the step; `optimal` is how
// many of the first answers are known optimal.
function answerSection(answer, k, { declared, stepped, optimal }) {
  const section = element("section", undefined, "answer");
  section.dataset.answer = String(k + 1);
  const heading = section.appendChild(element("h3", `Answer ${k + 1}`));
  if (answer.costs) heading.appendChild(element("span", costsText(answer.costs, k < optimal), "costs"));
  const byConstant = new Map();
  const plans = new Map();
  const trueBooleans = [];
  for (const [key, value] of Object.entries(answer.values)) {
    if (stepped && addToPlan(plans, declared, key, value)) continue;
    if (value === true) {
      trueBooleans.push(key);
      continue;
    }
    if (value === false) continue;
    const [name, args] = splitKey(key);
    const id = `${name}/${args.length}`;
    if (!byConstant.has(id)) byConstant.set(id, []);
    byConstant.get(id).push({ args, value });
  }
  for (const [id, rows] of byConstant) section.appendChild(constantTable(id, rows, declared.get(id)));
  for (const [id, rows] of plans) section.appendChild(planGrid(id, rows, declared.get(id)));
  if (trueBooleans.length) {
    section.appendChild(element("h4", "True"));
    const list = element("ul", undefined, "booleans");
    for (const b of trueBooleans) list.appendChild(askable(element("li", b), b));
    section.appendChild(list);
  }
  if (answer.atoms.length) {
    section.appendChild(element("h4", "Other atoms"));
    const list = element("ul", undefined, "atoms");
    for (const a of answer.atoms) list.appendChild(askable(element("li", a), a, { fixable: false }));
    section.appendChild(list);
  }
  return section;
}

// `constants` are the solving's constants (name, argument sorts, the horizon's step argument), for
// the tables' heads and the plans by step; `showLine(line, column)` moves the editor to a line.
export function renderAnswers(pane, answers, status, interrupted, { constants = [], showLine = null } = {}) {
  pane.replaceChildren();
  const summary = element("p", undefined, "summary");
  summary.id = "answers-summary";
  summary.dataset.models = String(answers.models);
  summary.dataset.status = String(status);
  summary.textContent =
    `${answers.result}${interrupted ? " (stopped)" : ""} · ` +
    `${answers.models}${answers.more ? "+" : ""} answer set${answers.models === 1 ? "" : "s"} · ` +
    (answers.optimal === undefined ? "" : `${answers.optimal} optimal · `) +
    `exit status ${status}`;
  pane.appendChild(summary);
  // --horizon's value, and --explain's constraints that cannot hold together.
  if (answers.horizon) pane.appendChild(horizonLine(answers.horizon));
  if (answers.explanation) {
    pane.appendChild(element("h4", "No answer set: these cannot hold together"));
    pane.appendChild(explanationList(answers.explanation, showLine));
  }
  const optimum = optimumLine(answers);
  if (optimum) pane.appendChild(optimum);
  const declared = new Map(constants.map((c) => [`${c.name}/${c.sorts.length}`, c]));
  const context = { declared, stepped: constants.some((c) => c.step >= 0), optimal: answers.optimal || 0 };
  // The first answers' tables, and the others kept on demand, a page of them at a time: the tables
  // of a hundred answer sets would hold tens of megabytes.
  const kept = answers.answers;
  const next = element("button", undefined, "next-answers");
  next.type = "button";
  let shown = 0;
  const showPage = () => {
    const end = Math.min(shown + answersPage, kept.length);
    for (; shown < end; ++shown) pane.insertBefore(answerSection(kept[shown], shown, context), next);
    next.textContent = `Show answers ${shown + 1} to ${Math.min(shown + answersPage, kept.length)} of the ${kept.length} kept`;
    next.hidden = shown >= kept.length;
  };
  next.onclick = showPage;
  pane.appendChild(next);
  showPage();
  // The solver's worker counted the answer sets past those it kept: the count is the document's.
  const hidden = answers.models - kept.length;
  if (hidden > 0) pane.appendChild(element("p", `… and ${hidden} more answer set${hidden === 1 ? "" : "s"}, counted, not kept.`, "more"));
}

// A value of a constant with the horizon's step, kept for its plan by step (false values too: they
// make the idle steps' columns); false when the value is not one.
function addToPlan(plans, declared, key, value) {
  const [name, args] = splitKey(key);
  const id = `${name}/${args.length}`;
  const constant = declared.get(id);
  if (!constant || constant.step < 0 || constant.step >= args.length) return false;
  if (!plans.has(id)) plans.set(id, []);
  plans.get(id).push({ args, value });
  return true;
}

// ---- The consultant: each value of an answer can be fixed (an assumption) or asked why it holds.

// A value as an answer prints it and an assumption reads it: `paint(1) = green`, `wet`, `-wet`.
export function valueAtom(key, value) {
  if (value === true) return key;
  if (value === false) return `-${key}`;
  return `${key} = ${value}`;
}
// The key of a constant's instance from its table's name ("paint/1") and arguments.
function keyOf(id, args) {
  const name = id.replace(/\/\d+$/, "");
  return args.length ? `${name}(${args.join(",")})` : name;
}
// A plan's row's other arguments with the step put back in its place.
function withStep(others, step, at) {
  return [...others.slice(0, step), at, ...others.slice(step)];
}
// A value the page can be asked about: its atom on the element, reachable by the keyboard too.
// An atom of no constant can be asked why, not fixed.
function askable(e, atom, { fixable = true } = {}) {
  e.dataset.atom = atom;
  if (!fixable) e.dataset.fixable = "false";
  e.tabIndex = 0;
  e.classList.add("askable");
  return e;
}

// The consequences of --consequences: each constant's instances with the values they take in some
// answer set, those taken in every one (forced) marked, and "no value" where an instance may have
// none; each value that is not forced can be fixed in turn. `assumed` are the assumptions they
// follow from (their values are marked so).
export function renderConsequences(pane, answers, status, interrupted, { constants = [], assumed = [], showLine = null } = {}) {
  pane.replaceChildren();
  const summary = element("p", undefined, "summary");
  summary.id = "answers-summary";
  summary.dataset.status = String(status);
  const rows = answers.consequences || [];
  const forced = rows.filter((r) => r.forced).length;
  summary.textContent =
    `${answers.result}${interrupted ? " (stopped)" : ""} · ` +
    (answers.consequences ? `consequences: ${forced} of ${rows.length} forced · ` : "") +
    `exit status ${status}`;
  pane.appendChild(summary);
  if (answers.horizon) pane.appendChild(horizonLine(answers.horizon));
  if (answers.result === "UNSATISFIABLE") {
    pane.appendChild(element("p", assumed.length ? "No answer set under these assumptions." : "No answer set.", "no-answer"));
    if (answers.explanation) {
      pane.appendChild(element("h4", "These cannot hold together"));
      pane.appendChild(explanationList(answers.explanation, showLine));
    }
    return;
  }
  if (!answers.consequences) {
    pane.appendChild(element("p", "The search ended before the consequences were complete: none are shown.", "no-answer"));
    return;
  }
  const declared = new Map(constants.map((c) => [`${c.name}/${c.sorts.length}`, c]));
  const byConstant = new Map();
  for (const row of rows) {
    const id = `${row.constant}/${row.args.length}`;
    if (!byConstant.has(id)) byConstant.set(id, []);
    byConstant.get(id).push(row);
  }
  const section = element("section", undefined, "consequences");
  for (const [id, instances] of byConstant) section.appendChild(consequenceTable(id, instances, declared.get(id), new Set(assumed)));
  pane.appendChild(section);
}

// One constant's consequences: its arguments headed by their sorts, then its possible values.
function consequenceTable(id, instances, constant, assumed) {
  const table = headedTable("constant consequence", id, constant, instances[0].args.length, "values");
  const body = table.createTBody();
  for (const row of instances) {
    const args = row.args.map(String);
    const tr = body.insertRow();
    tr.dataset.forced = String(row.forced);
    for (const a of args) tr.appendChild(element("td", a));
    const cell = tr.appendChild(element("td", undefined, "values"));
    for (const [k, value] of row.values.entries()) {
      if (k) cell.append(" | ");
      const atom = valueAtom(keyOf(id, args), value);
      const chip = element("span", String(value), row.forced ? "choice forced" : "choice");
      if (assumed.has(atom)) chip.classList.add("assumed");
      chip.title = assumed.has(atom) ? "assumed" : row.forced ? "forced: in every answer set" : "in some answer set";
      cell.appendChild(askable(chip, atom, { fixable: !row.forced }));
    }
    if (row.none) {
      if (row.values.length) cell.append(" | ");
      cell.appendChild(element("span", "no value", "choice none"));
    }
    if (row.forced) cell.appendChild(element("span", assumed.has(valueAtom(keyOf(id, args), row.values[0])) ? "assumed" : "forced", "mark"));
  }
  return table;
}

// --why's answer for one atom (the "why" of an answer of --solve --json): its derivation as a tree,
// each statement a link to its line; or, where it does not hold, the rule instances that could give
// it with the part of each that is false; and what forces it where it holds in every answer set
// (`forced`, shown when `withForced`). False when the answer holds none (a build without --why).
export function renderWhy(panel, atom, answers, { showLine = null, withForced = true } = {}) {
  const answer = answers && Array.isArray(answers.answers) ? answers.answers[0] : null;
  const why = answer && answer.why;
  if (!why || typeof why !== "object") return false;
  if (why.holds) {
    panel.appendChild(element("h4", `Why ${why.atom || atom}`));
    panel.appendChild(derivationTree(Array.isArray(why.nodes) ? why.nodes : [], showLine));
  } else {
    panel.appendChild(element("h4", `Why not ${why.atom || atom}`));
    const candidates = Array.isArray(why.candidates) ? why.candidates : [];
    const list = panel.appendChild(element("ul", undefined, "why-not"));
    if (!candidates.length) list.appendChild(element("li", `nothing in the model can give ${why.atom || atom}`));
    for (const c of candidates) {
      const item = list.appendChild(element("li"));
      item.append(statementLink(c, showLine), ` ${c.text || ""}${bindings(c.values)}`);
      item.append(c.false ? `: ${c.false} is false` : `: the ${c.kind || "rule"} left it out`);
    }
  }
  const forced = answers.forced;
  if (withForced && forced && Array.isArray(forced.by) && forced.by.length) {
    panel.appendChild(element("h4", `${forced.atom || atom} holds in every answer set; what rules out its other values`));
    panel.appendChild(explanationList(forced.by, showLine));
  }
  return true;
}

// "with X = a, Y = 2", or "" for an instance without variables.
function bindings(values) {
  const pairs = values && typeof values === "object" ? Object.entries(values) : [];
  return pairs.length ? ` with ${pairs.map(([v, x]) => `${v} = ${x}`).join(", ")}` : "";
}

function statementLink(s, showLine) {
  if (!s.line || !showLine) return element("span", s.line ? `line ${s.line}:` : "", "line");
  const link = element("button", `line ${s.line}`, "line");
  link.type = "button";
  link.dataset.line = String(s.line);
  link.title = "Show this line in the editor";
  link.onclick = () => showLine(s.line, s.column || 1);
  return link;
}

// The derivation's nodes (each atom's node once, its children by number) as nested lists, from
// nodes[0]; a node met again says "as above". Built with a stack: a derivation can be deep.
function derivationTree(nodes, showLine) {
  const root = element("ul", undefined, "derivation");
  const seen = new Set();
  const stack = nodes.length ? [{ index: 0, list: root }] : [];
  while (stack.length) {
    const { index, list } = stack.pop();
    const node = nodes[index];
    if (!node) continue;
    const item = list.appendChild(element("li"));
    item.dataset.atom = node.atom;
    if (seen.has(index)) {
      item.append(`${node.atom}: as above`);
      continue;
    }
    seen.add(index);
    item.append(`${node.atom}: `, statementLink(node, showLine), ` ${node.text || ""}${bindings(node.values)}`);
    if (node.kind === "choice" || node.kind === "disjunction") item.append(`, chosen by the ${node.kind} on line ${node.line}`);
    const below = element("ul");
    for (const n of [].concat(node.negative || [])) below.appendChild(element("li", `not ${n}: nothing gives ${n} in this answer set`));
    for (const n of [].concat(node.double_negative || [])) below.appendChild(element("li", `not not ${n}: ${n} holds in this answer set`));
    const children = Array.isArray(node.children) ? node.children : [];
    if (children.length || below.childElementCount) item.appendChild(below);
    // Pushed last child first, so that the children come out in their order.
    for (let k = children.length - 1; k >= 0; --k) stack.push({ index: children[k], list: below });
  }
  return root;
}
