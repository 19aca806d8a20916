// The page's colours against the editors' TextMate grammar: every assertion of the annotated models
// in tests/editors/tm/ names the grammar's scopes at some columns; the page's tokenizer must give
// the token that stands for the innermost scope there (meta scopes name regions, not tokens).
// Run with node --test once web/ has its packages (npm ci in web/).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { StringStream, modaspTokenizer, tokens } from "../../web/src/language.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const annotated = path.join(here, "..", "editors", "tm");

// The grammar's scopes, by their leading parts, and the page's token for each.
const scopes = [
  ["comment.line", tokens.comment],
  ["punctuation.definition.comment", tokens.comment],
  ["keyword.other.declaration", tokens.keyword],
  ["keyword.other.directive", tokens.keyword],
  ["keyword.other.optimization", tokens.keyword],
  ["keyword.control.raw", tokens.keyword],
  ["string.unquoted", tokens.text],
  ["entity.name.type.sort", tokens.sort],
  ["support.type.builtin", tokens.sort],
  ["entity.name.function", tokens.function],
  ["variable.other.constant", tokens.constant],
  ["variable.other", tokens.variable],
  ["constant.numeric", tokens.number],
  ["constant.language.boolean", tokens.bool],
  ["support.function.abs", tokens.builtin],
  ["keyword.operator.logical", tokens.logic],
  ["keyword.operator.comparison", tokens.compare],
  ["keyword.operator.arithmetic", tokens.arithmetic],
  ["keyword.operator.implication", tokens.implication],
  ["keyword.operator.type", tokens.typeOperator],
  ["keyword.operator.supersort", tokens.typeOperator],
  ["keyword.operator.range", tokens.operator],
  ["keyword.operator.priority", tokens.operator],
  ["punctuation.terminator", tokens.punctuation],
  ["punctuation.definition.declaration", tokens.punctuation],
  ["punctuation.separator", tokens.separator],
  ["punctuation.section.aggregate", tokens.brace],
  ["punctuation.section.optimization", tokens.brace],
  ["punctuation.section.parens", tokens.paren],
  ["invalid.illegal", tokens.invalid],
];

function tokenOf(scope) {
  const found = scopes.find(([prefix]) => scope === prefix + ".modasp" || scope.startsWith(prefix + "."));
  return found ? found[1] : undefined;
}

// The model's lines, and each assertion: line index, first column, length, the positive scopes.
function readAnnotated(text) {
  const lines = [];
  const assertions = [];
  for (const line of text.split("\n")) {
    if (line.startsWith("% SYNTAX TEST ")) continue;
    const carets = /^%( *)(\^+) (.*)$/.exec(line);
    const arrow = /^% *(<-+) (.*)$/.exec(line);
    if (carets || arrow) {
      const column = carets ? 1 + carets[1].length : 0;
      const length = carets ? carets[2].length : arrow[1].length - 1;
      const words = (carets ? carets[3] : arrow[2]).trim().split(/\s+/);
      const minus = words.indexOf("-");
      const positive = minus < 0 ? words : words.slice(0, minus);
      assertions.push({ line: lines.length - 1, column, length, scopes: positive });
      continue;
    }
    lines.push(line);
  }
  return { lines, assertions };
}

// The token at each column of each line, as CodeMirror's stream language runs the tokenizer.
function tokenize(lines) {
  const state = modaspTokenizer.startState();
  return lines.map((line) => {
    const columns = new Array(line.length).fill(null);
    const stream = new StringStream(line, 4, 2);
    while (!stream.eol()) {
      const start = stream.pos;
      const type = modaspTokenizer.token(stream, state);
      assert.ok(stream.pos > start, `the tokenizer made no progress at ${start} in "${line}"`);
      for (let c = start; c < stream.pos; ++c) columns[c] = type;
      stream.start = stream.pos;
    }
    return columns;
  });
}

const files = fs.readdirSync(annotated).filter((f) => f.endsWith(".test.ma")).sort();

test("the annotated models are there", () => {
  assert.ok(files.length >= 7, `only ${files.length} annotated models in ${annotated}`);
});

for (const file of files) {
  test(`colours of ${file}`, () => {
    const { lines, assertions } = readAnnotated(fs.readFileSync(path.join(annotated, file), "utf8"));
    const columns = tokenize(lines);
    let checked = 0;
    const wrong = [];
    for (const a of assertions) {
      const inner = a.scopes.filter((s) => !s.startsWith("meta.")).pop();
      if (!inner) continue;
      const expected = tokenOf(inner);
      assert.ok(expected, `no token stands for the scope ${inner} (${file})`);
      for (let c = a.column; c < a.column + a.length; ++c) {
        const got = columns[a.line][c];
        ++checked;
        if (got !== expected)
          wrong.push(`line ${a.line + 1} column ${c + 1} ("${lines[a.line]}"): ${got} for ${inner}, not ${expected}`);
      }
    }
    assert.deepEqual(wrong, []);
    assert.ok(checked > 0, `no assertion of ${file} names a token`);
  });
}
