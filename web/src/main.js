// The playground page: an editor with the language's colours and the checker's marks, the
// translator and solving's steps in one worker and clingo in another, the outputs, the consultant
// (values fixed as assumptions, their consequences, why a value holds), the examples, sharing by link.
import { EditorView, keymap, lineNumbers, highlightActiveLine, drawSelection } from "@codemirror/view";
import { EditorState } from "@codemirror/state";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { syntaxHighlighting, bracketMatching } from "@codemirror/language";
import { classHighlighter } from "@lezer/highlight";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { modasp } from "./language.js";
import { renderAnswers, renderConsequences, renderWhy, valueAtom, LiveAnswers, shownAnswers } from "./answers.js";

const $ = (id) => document.getElementById(id);

// ---- The translator's worker: calls answered by id.
const translator = new Worker(new URL("./translator-worker.js", import.meta.url), { type: "module" });
let nextId = 0;
const pending = new Map();
translator.onmessage = (event) => {
  const { id, result, error, millis } = event.data;
  const p = pending.get(id);
  pending.delete(id);
  if (error) p.reject(new Error(error));
  else p.resolve({ result, millis });
};
function ask(call, fields) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    translator.postMessage({ id, call, ...fields });
  });
}

// ---- The options -p -t -y -a, as the glue's flags.
const switches = [
  ["opt-p", 1],
  ["opt-t", 2],
  ["opt-y", 4],
  ["opt-a", 8],
];
function flags() {
  return switches.reduce((f, [id, bit]) => ($(id).checked ? f | bit : f), 0);
}
function setFlags(f) {
  for (const [id, bit] of switches) $(id).checked = (f & bit) !== 0;
}

// ---- The editor.
function model() {
  return view.state.doc.toString();
}

// A diagnostic's byte columns (1-based, end inclusive) as offsets in the editor's document.
const encoder = new TextEncoder();
function offsetOf(line, byteColumn) {
  let bytes = 0;
  let i = 0;
  const text = line.text;
  while (i < text.length && bytes < byteColumn - 1) {
    const code = text.codePointAt(i);
    bytes += encoder.encode(String.fromCodePoint(code)).length;
    i += code > 0xffff ? 2 : 1;
  }
  return line.from + i;
}
// The editor marks the first thousand: past them a model is rather rewritten than read mark by mark.
const markLimit = 1000;
function editorDiagnostics(diagnostics) {
  const doc = view.state.doc;
  const marks = [];
  for (const d of diagnostics.slice(0, markLimit)) {
    if (d.line < 1 || d.line > doc.lines) continue;
    const line = doc.line(d.line);
    let from = line.from;
    let to = line.to;
    if (d.column > 0) {
      from = offsetOf(line, d.column);
      to = d.end_column >= d.column ? offsetOf(line, d.end_column + 1) : from;
      if (to <= from) to = Math.min(from + 1, line.to);
    }
    marks.push({ from, to, severity: d.severity === "note" ? "info" : d.severity, message: d.text });
  }
  return marks;
}

let checkTimer = 0;
let checkSerial = 0;
let solvedModel = null; // the model whose solving's messages the Diagnostics pane shows
// The check alone, a moment after the last keystroke; a later check makes an earlier answer stale.
// Its status stands unless another action (a translation, a solve) has described this text since.
function scheduleCheck() {
  clearTimeout(checkTimer);
  checkTimer = setTimeout(check, 250);
}
async function check() {
  const serial = ++checkSerial;
  const text = model();
  const { result } = await ask("translate", { model: text, mode: 2, flags: flags() });
  if (serial !== checkSerial) return;
  // A check of the model that solving has already shown its messages for comes late: the pane
  // keeps solving's (its marks in the editor are the check's all the same).
  if (solvedModel !== text) {
    solvedModel = null;
    showDiagnostics(result.messages, result.status);
  }
  view.dispatch(setDiagnostics(view.state, editorDiagnostics(result.diagnostics)));
  offerHorizons(result.horizons || []);
  if (!solving && (described.text !== text || described.what === "check"))
    describe("check", text, `Checked: ${countsText(result.messages) || "no errors or warnings"}.`);
  done("checks");
  return result;
}
function showDiagnostics(text, status) {
  $("out-diagnostics").textContent = text || (status === 0 ? "No messages." : "");
  const { error, warning, note } = messageCounts(text);
  $("diagnostics-count").textContent = String(error + warning + note);
}

// The messages of a text as the command line prints them, by severity (their excerpts, indented,
// are not messages).
function messageCounts(text) {
  const counts = { error: 0, warning: 0, note: 0 };
  for (const m of text.matchAll(/^\S.*?: (error|warning|note): /gm)) ++counts[m[1]];
  return counts;
}
// "2 errors, 1 warning (see Diagnostics)", or "" when there are none.
function countsText(text) {
  const counts = messageCounts(text);
  const parts = [];
  for (const severity of ["error", "warning", "note"]) {
    const n = counts[severity];
    if (n) parts.push(`${n} ${severity}${n === 1 ? "" : "s"}`);
  }
  return parts.length ? `${parts.join(", ")} (see Diagnostics)` : "";
}

const view = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      lineNumbers(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      bracketMatching(),
      modasp,
      syntaxHighlighting(classHighlighter),
      lintGutter(),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      EditorView.updateListener.of((u) => {
        if (!u.docChanged) return;
        scheduleCheck();
        modelEdited();
      }),
      EditorView.lineWrapping,
    ],
  }),
});

function setModel(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// ---- Translating on demand: both programs.
async function translate() {
  const text = model();
  const f = flags();
  describe("translate", text, "Translating…");
  const [classic, clingo] = await Promise.all([
    ask("translate", { model: text, mode: 0, flags: f }),
    ask("translate", { model: text, mode: 1, flags: f }),
  ]);
  $("out-classic").textContent = classic.result.output;
  $("out-clingo").textContent = clingo.result.output;
  showDiagnostics(clingo.result.messages, clingo.result.status);
  const statuses = classic.result.status === clingo.result.status ? `${classic.result.status}` :
    `${classic.result.status} classic, ${clingo.result.status} clingo`;
  if (described.what === "translate" && described.text === text)
    setStatus(`Translated: ${countsText(clingo.result.messages) || "no errors or warnings"} (exit status ${statuses}).`);
  reveal("classic");
  done("translations");
}

// ---- Solving: solving's steps in the translator's worker (web/glue/playground.cpp), each run they
// want made by clingo in its own worker, one after the other, until they are done. The page is busy
// from the click on: a Solve of another model or other options supersedes the solve going on,
// whose answers are then never shown, and a Solve of the same while it goes on is that solve.
let solver = null; // made when a run wants it; ended by Stop, by a newer solve and after a failed run
let solving = null; // the solve going on: {key, stopped, superseded, run}, run the solver run's
let lastAnswers = null;
let runIds = 0;
function solverWorker() {
  if (!solver) solver = new Worker(new URL("./solver-worker.js", import.meta.url), { type: "module" });
  return solver;
}
// clingo.wasm compiled once, for every solver's worker: each fresh one shares its code rather
// than compiling its own (null when it cannot be compiled here: the worker then loads the file).
let compiledSolver = null;
function solverModule() {
  compiledSolver ??= WebAssembly.compileStreaming(fetch(new URL("./clingo.wasm", import.meta.url))).catch(() => null);
  return compiledSolver;
}
function endSolver() {
  if (!solver) return;
  solver.terminate();
  solver = null;
}

function solverArgs() {
  return $("solver-args").value.split(/\s+/).filter((a) => a !== "");
}

// What the page asks of solving, as --solve's options say it.
function solveOptions() {
  const options = { models: Math.max(0, parseInt($("models").value, 10) || 0), solver_args: solverArgs() };
  const horizon = $("horizon").value.trim();
  if (horizon) options.horizon = horizon;
  if ($("explain").checked) options.explain = true;
  return withAssumptions(options);
}

async function solve(options = solveOptions()) {
  const request = { model: model(), flags: flags(), options };
  const key = JSON.stringify(request);
  if (solving && !solving.stopped && solving.key === key) return;
  if (solving) {
    solving.superseded = true;
    solving.run?.interrupt();
  }
  const job = { key, stopped: false, superseded: false, run: null };
  solving = job;
  $("stop").disabled = false;
  describe("solve", request.model, "Solving…");
  try {
    await solveModel(job, request);
  } catch (e) {
    if (!job.superseded) setStatus(`Solving failed: ${e.message || e}`);
  } finally {
    if (solving === job) {
      solving = null;
      $("stop").disabled = true;
      done("solves");
    }
  }
}

async function solveModel(job, { model: solved, flags: f, options }) {
  let { result: step } = await ask("solveStart", { model: solved, flags: f, options });
  const session = step.session;
  const constants = step.constants || [];
  let runs = 0;
  try {
    if (job.superseded) return;
    if (step.program) $("out-clingo").textContent = step.program;
    while (!step.done) {
      // The runs left out once Stop is pressed count as stopped before they found anything.
      const results = [];
      for (const run of step.runs) {
        if (job.stopped || job.superseded) break;
        const outcome = await runSolver(job, run, ++runs, options.why === undefined ? null : $("why-answer"));
        if (job.superseded) return;
        results.push(outcome);
        if (outcome.interrupted) break;
      }
      ({ result: step } = await ask("solveNext", { session, results }));
      if (job.superseded) return;
    }
  } finally {
    if (session) ask("solveFree", { session }).catch(() => {});
  }
  if (options.why !== undefined) return showWhy(step, options, solved);
  lastAnswers = step;
  showDiagnostics(step.stderr, step.status);
  solvedModel = solved;
  const answers = step.answers;
  $("out-text").textContent = answers ? withUnkeptNote(step.stdout, answers) : step.stdout;
  const messages = countsText(step.stderr);
  const since = model() === solved ? "" : " The model has changed since Solve was pressed.";
  // The check of the text as it is now has the last word on the messages and their count.
  if (since) scheduleCheck();
  const readable = answers && (options.consequences ? typeof answers.result === "string" : Array.isArray(answers.answers));
  if ((runs === 0 && step.status !== 0) || step.status === 2 || !readable) {
    const why = runs > 0 ? "The solver failed" : step.status === 1 ? "The model has errors, not solved" : "Not solved";
    setStatus(`${why}${messages ? `: ${messages}` : ""} (exit status ${step.status}).${since}`);
    // A run's live view took the place of the answers before it; without a run they stay.
    if (runs > 0) $("answers").replaceChildren();
    else staleAnswers("The last solve found no answers: these are of the one before it.");
    reveal("diagnostics");
    return;
  }
  const stopped = job.stopped;
  if (options.consequences) {
    renderConsequences($("answers"), answers, step.status, stopped, { constants, assumed: options.assume || [], showLine });
  } else {
    renderAnswers($("answers"), answers, step.status, stopped, { constants, showLine });
  }
  offerExplanation(answers);
  $("answers-stale").hidden = true;
  const tally = options.consequences ? consequencesCount(answers) : `${answers.models}${answers.more ? "+" : ""}`;
  if (since) staleAnswers(editedSince);
  else $("answers-count").textContent = tally;
  const count = options.consequences ? `consequences ${tally}` :
    `${answers.models}${answers.more ? "+" : ""} answer set${answers.models === 1 ? "" : "s"}`;
  setStatus(`${answers.result}${stopped ? " (stopped)" : ""}, ${count}${messages ? `, ${messages}` : ""} (exit status ${step.status}).${since}`);
  reveal("answers");
}

// An unsatisfiable model solved without --explain: a button that solves it again with it.
function offerExplanation(answers) {
  if (answers.result !== "UNSATISFIABLE" || answers.explanation || $("explain").checked) return;
  const offer = document.createElement("p");
  offer.className = "explain-offer";
  const button = document.createElement("button");
  button.type = "button";
  button.id = "explain-again";
  button.textContent = "Explain: which constraints cannot hold together?";
  button.onclick = () => {
    $("explain").checked = true;
    solve();
  };
  offer.appendChild(button);
  $("answers").appendChild(offer);
}

// ---- The consultant: values of the answers fixed as assumptions (--assume), what follows from them
// (--consequences) and why a value holds (--why), each value asked from a small menu on it.
let assumptions = []; // the atoms assumed, as the answers print them
let consulting = false; // the answers pane shows the consequences of the assumptions, not answer sets
let whyAsked = null; // the question of the last "why?": {atom, withForced}

function withAssumptions(options) {
  if (assumptions.length) options.assume = [...assumptions];
  if (consulting) options.consequences = true;
  return options;
}
// Solve under the assumptions there are, showing their consequences when `consequences` (and there
// are some), else the answer sets.
function solveUnder(consequences) {
  consulting = consequences && assumptions.length > 0;
  showAssumptions();
  // A "why?" answered of the answers before these.
  $("why").hidden = true;
  return solve();
}
function fix(atom) {
  if (!assumptions.includes(atom)) assumptions.push(atom);
  solveUnder(true);
}
// Without its last assumption the page is back to the plain answer sets.
function unassume(atom) {
  assumptions = assumptions.filter((a) => a !== atom);
  solveUnder(consulting);
}
function clearAssumptions() {
  assumptions = [];
  consulting = false;
  showAssumptions();
}

function smallButton(text, title, onclick) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  b.title = title;
  b.onclick = onclick;
  return b;
}
// The assumptions above the answers, each with a button that takes it out, and a button for the
// other view (the consequences or the answer sets under them).
function showAssumptions() {
  const bar = $("assumptions");
  bar.replaceChildren();
  bar.hidden = assumptions.length === 0;
  if (bar.hidden) return;
  bar.append("Assumed: ");
  for (const atom of assumptions) {
    const item = document.createElement("span");
    item.className = "assumption";
    item.dataset.atom = atom;
    const remove = smallButton("×", `Remove the assumption ${atom}`, () => unassume(atom));
    remove.className = "remove";
    remove.setAttribute("aria-label", remove.title);
    item.append(atom, remove);
    bar.append(item, " ");
  }
  const other = consulting
    ? smallButton("Answer sets", "Solve under these assumptions", () => solveUnder(false))
    : smallButton("Consequences", "What follows from these assumptions", () => solveUnder(true));
  other.id = "consult-view";
  bar.append(other);
}

// The menu of a value: fix it, or ask why it holds.
let consulted = null; // the element whose menu is open
function openConsult(target) {
  const menu = $("consult");
  consulted = target;
  const atom = target.dataset.atom;
  $("consult-atom").textContent = atom;
  $("consult-fix").hidden = target.dataset.fixable === "false";
  menu.hidden = false;
  const place = target.getBoundingClientRect();
  menu.style.top = `${Math.round(place.bottom + 2)}px`;
  menu.style.left = `${Math.round(Math.max(0, Math.min(place.left, window.innerWidth - menu.offsetWidth - 4)))}px`;
  $("consult-fix").hidden ? $("consult-why").focus() : $("consult-fix").focus();
}
function closeConsult() {
  $("consult").hidden = true;
  consulted = null;
}
function setUpConsultant() {
  const pane = $("pane-answers");
  const askable = (e) => e.target.closest && e.target.closest(".askable[data-atom]");
  pane.addEventListener("click", (e) => {
    const target = askable(e);
    if (target) openConsult(target);
  });
  pane.addEventListener("keydown", (e) => {
    const target = askable(e);
    if (target && (e.key === "Enter" || e.key === " ")) {
      e.preventDefault();
      openConsult(target);
    }
  });
  pane.addEventListener("scroll", closeConsult);
  document.addEventListener("click", (e) => {
    if (!$("consult").contains(e.target) && !askable(e)) closeConsult();
  });
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape") closeConsult();
  });
  $("consult-fix").onclick = () => {
    const atom = consulted.dataset.atom;
    closeConsult();
    fix(atom);
  };
  $("consult-why").onclick = () => {
    const target = consulted;
    closeConsult();
    askWhy(target);
  };
  $("why-close").onclick = () => {
    $("why").hidden = true;
  };
}

// "why?" on a value: solving with --why=ATOM for one answer set. A value of an answer is asked in
// that answer set (each of its values assumed with the others); a value of the consequences that is
// not forced, in an answer set that has it; a forced one, under the assumptions alone, and then what
// forces it is shown too.
function askWhy(target) {
  const atom = target.dataset.atom;
  const options = { ...solveOptions(), models: 1, why: atom };
  delete options.consequences;
  delete options.explain;
  const section = target.closest("section.answer");
  const kept = lastAnswers && lastAnswers.answers && lastAnswers.answers.answers;
  let pins = [];
  if (section && kept) {
    const answer = kept[Number(section.dataset.answer) - 1];
    if (answer) pins = Object.entries(answer.values).map(([key, value]) => valueAtom(key, value));
  } else if (target.dataset.fixable !== "false" && !target.classList.contains("forced")) {
    pins = [atom];
  }
  if (pins.length) options.assume = [...new Set([...(options.assume || []), ...pins])];
  whyAsked = { atom, withForced: pins.length === 0 };
  $("why").hidden = false;
  $("why-title").textContent = atom;
  $("why-answer").replaceChildren();
  return solve(options);
}

// The answer to "why?": the derivation, or why not, or that this build's solving cannot say.
function showWhy(step, options, solved) {
  const panel = $("why-answer");
  panel.replaceChildren();
  const { atom, withForced } = whyAsked || { atom: options.why, withForced: false };
  const answers = step.answers;
  const note = (text, className) => panel.appendChild(Object.assign(document.createElement("p"), { textContent: text, className }));
  let said;
  if (step.status === 2 || !answers) {
    note(step.stderr.trim() || "The solver failed.", "why-failed");
    said = `"why?" failed (exit status ${step.status}): see the answers pane.`;
  } else if (answers.result === "UNSATISFIABLE") {
    note(`No answer set has ${atom}${options.assume ? " with these values" : ""}.`, "no-answer");
    said = `No answer set has ${atom}.`;
  } else if (renderWhy(panel, atom, answers, { showLine, withForced })) {
    said = `Why ${atom}: shown above the answers.`;
  } else {
    note(`"why?" is not available in this build: its solving gives no derivations.`, "unavailable");
    said = `"why?" is not available in this build.`;
  }
  setStatus(`${said}${model() === solved ? "" : " The model has changed since it was asked."}`);
}

// The tab's count for the consequences: how many instances are forced of those listed.
function consequencesCount(answers) {
  if (answers.consequences) return `${answers.consequences.filter((c) => c.forced).length}/${answers.consequences.length} forced`;
  return answers.result === "UNSATISFIABLE" ? "0" : "";
}

// The Text pane holds what --solve prints, but of the answer sets past those the solver's worker
// kept only the count: a line before the result says so.
function withUnkeptNote(text, answers) {
  const unkept = (answers.models || 0) - (answers.answers ? answers.answers.length : 0);
  const models = text.lastIndexOf("\nModels: ");
  if (unkept <= 0 || models < 0) return text;
  const result = text.lastIndexOf("\n", models - 1) + 1;
  const note = `(${unkept} more answer set${unkept === 1 ? " was" : "s were"} found: counted, not kept)\n`;
  return text.slice(0, result) + note + text.slice(result);
}

// As clingo reports a search interrupted after `found` answer sets, of which `kept` are given.
function interruptedDocument(found, kept) {
  return {
    Result: found ? "SATISFIABLE" : "UNKNOWN",
    Models: { Number: found, More: "yes" },
    Call: [{ Witnesses: kept }],
  };
}

// One run of clingo: the program and the arguments that --solve gives clingo, its answer sets
// shown as they come; resolves to its result for the steps, {document, interrupted, unkept}.
// job.run.interrupt() ends it (ending the worker) with what it had found.
// Its answers as they come go to `livePane` when one is given (a question of "why?", whose run
// leaves the answers shown where they are), else in place of the answers.
async function runSolver(job, run, number, livePane = null) {
  // The solver reads the program from its argument, not from standard input, and writes JSON anyway.
  const options = run.arguments.filter((a) => a !== "-" && a !== "--outf=2");
  const compiled = await solverModule();
  if (job.stopped || job.superseded) return { document: interruptedDocument(0, []), interrupted: true, unkept: 0 };
  const worker = solverWorker();
  const id = ++runIds;
  // The answers of the run going on replace those shown, and their count on the tab.
  const reasoning = options.some((a) => /^--enum-mode=(brave|cautious)$/.test(a));
  const live = new LiveAnswers(livePane || $("answers"), { reasoning });
  if (!livePane) {
    $("answers-stale").hidden = true;
    $("answers-count").textContent = "";
  }
  if (number === 1) reveal("answers");
  let found = 0;
  let kept = [];
  return new Promise((resolve) => {
    let settled = false;
    const finish = (outcome) => {
      if (settled) return;
      settled = true;
      job.run = null;
      resolve(outcome);
    };
    const failed = (document) => {
      // A run that failed may leave the module unusable (a trap): the next run gets a fresh one.
      endSolver();
      finish({ document, interrupted: false, unkept: 0 });
    };
    job.run = {
      interrupt() {
        endSolver();
        finish({ document: interruptedDocument(found, kept), interrupted: true, unkept: found - kept.length });
      },
    };
    worker.onmessage = (event) => {
      const { id: from, batch, result, unkept } = event.data;
      if (from !== id) return;
      if (batch) {
        found = batch.found;
        kept = batch.last ? kept.concat(batch.witnesses).slice(-shownAnswers) : kept.concat(batch.witnesses);
        live.update(number, found, batch.witnesses, batch.last);
        if (!livePane) setStatus(live.summary.textContent);
      } else if (result.Result === "ERROR") {
        failed(result);
      } else {
        finish({ document: result, interrupted: false, unkept });
      }
    };
    worker.onerror = (e) => failed({ Result: "ERROR", Error: e.message || String(e) });
    worker.postMessage({ id, program: run.program, options, keep: shownAnswers, compiled });
  });
}

// Stopping ends the solver's worker; what it had found is read as an interrupted search, and
// solving goes no further.
function stop() {
  if (!solving) return;
  solving.stopped = true;
  solving.run?.interrupt();
}

// ---- Outputs.
function show(name) {
  for (const tab of document.querySelectorAll("[data-tab]")) {
    const on = tab.dataset.tab === name;
    tab.setAttribute("aria-selected", on ? "true" : "false");
    $(`pane-${tab.dataset.tab}`).hidden = !on;
  }
}
// An output that an action made: its tab, and on a narrow screen the outputs' view.
function reveal(name) {
  show(name);
  setView("outputs");
}

// ---- A narrow screen: the model and the outputs as two views, the controls in the menu's panel.
function setView(name) {
  document.querySelector("main").dataset.view = name;
  for (const tab of document.querySelectorAll("[data-view]"))
    if (tab.tagName === "BUTTON") tab.setAttribute("aria-selected", tab.dataset.view === name ? "true" : "false");
}
function openMenu(open) {
  document.querySelector("header").classList.toggle("open", open);
  $("menu").setAttribute("aria-expanded", String(open));
}
function setUpMenu() {
  const header = document.querySelector("header");
  $("menu").onclick = () => openMenu(!header.classList.contains("open"));
  document.addEventListener("click", (e) => {
    if (!header.contains(e.target)) openMenu(false);
  });
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape") openMenu(false);
  });
  // An action taken from the panel closes it; the switches and fields leave it open.
  for (const id of ["translate", "share", "solve"]) $(id).addEventListener("click", () => openMenu(false));
  for (const tab of document.querySelectorAll("#views [data-view]")) tab.onclick = () => setView(tab.dataset.view);
}

// The editor at a line of the model (a line of the explanation), its text selected.
function showLine(line) {
  const doc = view.state.doc;
  if (line < 1 || line > doc.lines) return;
  const target = doc.line(line);
  setView("editor");
  view.dispatch({ selection: { anchor: target.from, head: target.to } });
  view.focus();
  // A view that was hidden (a narrow screen's outputs view) is measured anew before it scrolls.
  requestAnimationFrame(() => view.dispatch({ effects: EditorView.scrollIntoView(target.from, { y: "center" }) }));
}

// ---- The status: what the last action on the current text found. `described` is that action
// and the text it was taken on (null once the text was edited, until its check).
let described = { what: null, text: null };
function describe(what, text, status) {
  described = { what, text };
  setStatus(status);
}
// An edit (or a switch): what the status and the counts said is of another text, until the check
// says anew; the answers stay, marked as of an earlier text, and the Example menu no longer names an
// example.
function modelEdited() {
  if (!solving && described.what !== "edit") describe("edit", null, "Checking…");
  if ($("answers-count").textContent !== "") staleAnswers(editedSince);
  const menu = $("examples");
  if (menu.value && examples) {
    const example = examples[menu.value];
    if (view.state.doc.length !== example.length || model() !== example) menu.value = "";
  }
}

// The answers shown no longer describe the current text: said above them, and no count on their tab.
const editedSince = "The model or its switches have changed since these answers were found: Solve again for theirs.";
function staleAnswers(why) {
  if (!$("answers").querySelector(".summary")) return;
  $("answers-stale").textContent = why;
  $("answers-stale").hidden = false;
  $("answers-count").textContent = "";
}

// ---- The horizon: the model's names that bound a sort's integers, offered in the field's list.
function offerHorizons(names) {
  const list = $("horizons");
  if ([...list.options].map((o) => o.value).join(" ") === names.join(" ")) return;
  list.replaceChildren(...names.map((n) => Object.assign(document.createElement("option"), { value: n })));
  $("horizon").title = `--horizon: the least value of a #const NAME (from 0, or from FROM to TO) with an answer set${
    names.length ? `; the model's bounds: ${names.join(", ")}` : ""}`;
}
// Each finished check, translation and solve counts on the page's body (data-checks, ...), which
// is how the tests know that one is over.
function done(what) {
  document.body.dataset[what] = String(Number(document.body.dataset[what] || 0) + 1);
}
function setStatus(text) {
  $("status").textContent = text;
}

// ---- Examples (examples.json in the page's folder: name -> model).
let examples = null;
async function loadExamples() {
  examples = await (await fetch(new URL("./examples.json", import.meta.url))).json();
  const menu = $("examples");
  for (const name of Object.keys(examples)) {
    const option = document.createElement("option");
    option.value = name;
    option.textContent = name;
    menu.appendChild(option);
  }
  menu.onchange = () => {
    if (!menu.value) return;
    // Another model's horizon would name a constant this one may not have.
    $("horizon").value = "";
    clearAssumptions();
    setModel(examples[menu.value]);
    openMenu(false);
    setView("editor");
  };
}

// ---- Sharing: the model and the switches in the URL's fragment, which never leaves the browser.
function toBase64Url(text) {
  let binary = "";
  for (const b of encoder.encode(text)) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}
function shareLink(encoded) {
  const params = new URLSearchParams({ flags: String(flags()), model: encoded });
  return `${location.href.split("#")[0]}#${params}`;
}
// Chromium opens no URL longer than this many characters (2 MiB); a longer link is not handed out.
const longestLink = 2 * 1024 * 1024;
function fromFragment() {
  if (!location.hash) return null;
  const params = new URLSearchParams(location.hash.slice(1));
  if (!params.has("model")) return null;
  try {
    return { model: fromBase64Url(params.get("model")), flags: parseInt(params.get("flags") || "0", 10) || 0 };
  } catch {
    return null;
  }
}
async function share() {
  const encoded = toBase64Url(model());
  const link = shareLink(encoded);
  if (link.length > longestLink) {
    $("share-link").hidden = true;
    // The model takes four characters of the link for each three bytes.
    const room = Math.floor(((longestLink - (link.length - encoded.length)) * 3) / 4);
    setStatus(
      `Not shared: the link would be ${link.length} characters long, and a browser opens links of at most ` +
        `${longestLink}; a model of up to ${room} bytes fits in one.`,
    );
    return;
  }
  window.history.replaceState(null, "", link);
  $("share-link").value = link;
  $("share-link").hidden = false;
  $("share-link").select();
  try {
    await navigator.clipboard.writeText(link);
    setStatus("Link copied: the model is in its fragment, which is never sent anywhere.");
  } catch {
    setStatus("The link holds the model in its fragment, which is never sent anywhere.");
  }
}

// ---- Light and dark colours: the system's, as it changes, until the user picks one.
let themePicked = false;
function applyTheme(theme) {
  document.documentElement.dataset.theme = theme;
  const other = theme === "dark" ? "light" : "dark";
  $("theme").textContent = other === "dark" ? "☾" : "☀";
  $("theme").title = `${other === "dark" ? "Dark" : "Light"} colours`;
  $("theme").setAttribute("aria-label", $("theme").title);
}
function toggleTheme() {
  const next = document.documentElement.dataset.theme === "dark" ? "light" : "dark";
  themePicked = true;
  try {
    localStorage.setItem("modasp-theme", next);
  } catch {
    // Storage may be refused; the choice then lasts as long as the page.
  }
  applyTheme(next);
}

// ---- Start.
async function start() {
  let stored = null;
  try {
    stored = localStorage.getItem("modasp-theme");
  } catch {
    stored = null;
  }
  const system = matchMedia("(prefers-color-scheme: dark)");
  themePicked = stored === "dark" || stored === "light";
  applyTheme(themePicked ? stored : system.matches ? "dark" : "light");
  system.addEventListener("change", () => {
    if (!themePicked) applyTheme(system.matches ? "dark" : "light");
  });
  $("theme").onclick = toggleTheme;
  $("translate").onclick = translate;
  $("solve").onclick = () => solveUnder(false);
  $("stop").onclick = stop;
  $("share").onclick = share;
  // A switch changes what the text means as much as an edit does.
  for (const [id] of switches)
    $(id).onchange = () => {
      scheduleCheck();
      modelEdited();
    };
  for (const tab of document.querySelectorAll("[data-tab]")) tab.onclick = () => show(tab.dataset.tab);
  setUpMenu();
  setUpConsultant();
  view.contentDOM.setAttribute("aria-label", "Model");
  window.addEventListener("hashchange", () => {
    const shared = fromFragment();
    if (shared && shared.model !== model()) {
      setFlags(shared.flags);
      setModel(shared.model);
    }
  });
  await loadExamples();
  const shared = fromFragment();
  if (shared) {
    setFlags(shared.flags);
    setModel(shared.model);
  } else {
    const first = "graph_colouring" in examples ? "graph_colouring" : Object.keys(examples)[0];
    $("examples").value = first;
    setModel(examples[first]);
  }
  show("diagnostics");
  clearTimeout(checkTimer);
  await check();
  window.playground.readyAt = performance.now();
  document.body.dataset.ready = "true";
  if (described.what === "check") setStatus(`Ready. ${$("status").textContent}`);
  warmUpSolving().catch(() => {});
}

// The browser compiles a WebAssembly function when it is first called, and compiles it again for
// speed once it has run for a while: solving's steps read a made-up stopped search of a hundred
// answer sets once, after the start, so that the first Stop answers as quickly as the later ones.
async function warmUpSolving() {
  const small = ":- sorts n; s.\n:- objects 1..40 :: n; a, b :: s.\n:- constants f(n) :: s.\n";
  const witnesses = Array.from({ length: shownAnswers }, (_, k) => ({
    Value: Array.from({ length: 40 }, (_, i) => `f(${i + 1},${(k >> i) & 1 ? "b" : "a"})`),
  }));
  const { result: step } = await ask("solveStart", { model: small, flags: 0, options: { models: 0 } });
  if (!step.session) return;
  const stopped = { Result: "SATISFIABLE", Models: { Number: shownAnswers, More: "yes" }, Call: [{ Witnesses: witnesses }] };
  await ask("solveNext", { session: step.session, results: [{ document: stopped, interrupted: true }] });
  await ask("solveFree", { session: step.session });
}

// For the tests and the benchmark: the model, and a call timed inside the worker.
window.playground = {
  model,
  setModel,
  answers: () => lastAnswers,
  time: async (text, mode) => {
    const { result, millis } = await ask("translate", { model: text, mode, flags: flags() });
    return { millis, status: result.status, bytes: result.output.length };
  },
};

start().catch((e) => {
  setStatus(`The page could not start: ${e.message || e}`);
  document.body.dataset.ready = "failed";
});
