// The answers pane: per answer set, one table per constant (its arguments as columns, then its
// value), the true booleans, the other shown atoms and the costs; the count and the solver's status
// above them, with the horizon's value and the explanation when there are. `answers` is the
// document of --solve --json, as solving's steps write it.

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

function constantTable(name, rows) {
  const table = element("table", undefined, "constant");
  table.dataset.constant = name;
  table.appendChild(element("caption", name));
  const arity = rows[0].args.length;
  const head = table.createTHead().insertRow();
  for (let i = 1; i <= arity; ++i) head.appendChild(element("th", `arg ${i}`));
  head.appendChild(element("th", "value"));
  const body = table.createTBody();
  for (const row of rows) {
    const tr = body.insertRow();
    for (const a of row.args) tr.appendChild(element("td", a));
    tr.appendChild(element("td", row.value, "value"));
  }
  return table;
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
  constructor(pane) {
    pane.replaceChildren();
    this.summary = element("p", "Solving…", "summary live");
    this.summary.id = "answers-summary";
    this.list = element("ol", undefined, "live");
    this.shown = 0;
    pane.append(this.summary, this.list);
  }

  // `found` answer sets so far in run `run` (1 for the first), `witnesses` the ones kept since the
  // last call (in an optimisation, `last`: the latest found).
  update(run, found, witnesses, last) {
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

// One answer set: its values by constant, in the reader's order as the document lists them (by
// constant, then by arguments with integers by value, a horizon's steps one after the other); true
// booleans on their own; the other atoms; the costs.
function answerSection(answer, k) {
  const section = element("section", undefined, "answer");
  section.dataset.answer = String(k + 1);
  section.appendChild(element("h3", `Answer ${k + 1}`));
  const byConstant = new Map();
  const trueBooleans = [];
  for (const [key, value] of Object.entries(answer.values)) {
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
  for (const [id, rows] of byConstant) section.appendChild(constantTable(id, rows));
  if (trueBooleans.length) {
    section.appendChild(element("h4", "True"));
    const list = element("ul", undefined, "booleans");
    for (const b of trueBooleans) list.appendChild(element("li", b));
    section.appendChild(list);
  }
  if (answer.atoms.length) {
    section.appendChild(element("h4", "Other atoms"));
    const list = element("ul", undefined, "atoms");
    for (const a of answer.atoms) list.appendChild(element("li", a));
    section.appendChild(list);
  }
  if (answer.costs) section.appendChild(element("p", `Optimization: ${answer.costs.join(" ")}`, "costs"));
  return section;
}

export function renderAnswers(pane, answers, status, interrupted) {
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
  if (answers.horizon) {
    const { name, value } = answers.horizon;
    pane.appendChild(element("p", value === null ? `Horizon: ${name}: no answer set` : `Horizon: ${name} = ${value}`, "horizon"));
  }
  if (answers.explanation) {
    pane.appendChild(element("h4", "No answer set: these cannot hold together"));
    const list = element("ul", undefined, "explanation");
    for (const c of answers.explanation) list.appendChild(element("li", c.line === null ? c.text : `line ${c.line}: ${c.text}`));
    pane.appendChild(list);
  }
  // The first answers' tables, and the others kept on demand, a page of them at a time: the tables
  // of a hundred answer sets would hold tens of megabytes.
  const kept = answers.answers;
  const next = element("button", undefined, "next-answers");
  next.type = "button";
  let shown = 0;
  const showPage = () => {
    const end = Math.min(shown + answersPage, kept.length);
    for (; shown < end; ++shown) pane.insertBefore(answerSection(kept[shown], shown), next);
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
