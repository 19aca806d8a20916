// The modelling language's colours for CodeMirror: a stream tokenizer that follows the editors'
// TextMate grammar (editors/vscode/syntaxes), token for token. tests/web/stream_language.test.mjs
// checks it against the grammar's annotated models.
import { StreamLanguage, StringStream } from "@codemirror/language";

const word = /^[a-z][A-Za-z0-9_]*/;
const variable = /^[A-Z][A-Za-z0-9_]*/;

// The token names, as CodeMirror's highlighting tags.
export const tokens = {
  comment: "comment",
  keyword: "keyword",
  text: "string",
  sort: "typeName",
  typeOperator: "typeOperator",
  function: "variableName.function",
  constant: "atom",
  variable: "variableName",
  number: "number",
  bool: "bool",
  builtin: "variableName.standard",
  logic: "logicOperator",
  compare: "compareOperator",
  arithmetic: "arithmeticOperator",
  implication: "definitionOperator",
  operator: "operator",
  punctuation: "punctuation",
  separator: "separator",
  brace: "brace",
  paren: "paren",
  invalid: "invalid",
};

function startState() {
  // raw: inside #BEGIN_ASP ... #END_ASP. (true right after the opening marker: it may close at once);
  // directive: the rest of a target-dialect line up to its last period; sortNext: the next name is a sort.
  return { raw: false, rawJustOpened: false, directive: false, sortNext: false };
}

function copyState(s) {
  return { ...s };
}

// The column of the last period on the line, at or after the stream's position; -1 if none.
function lastPeriod(stream) {
  const rest = stream.string.slice(stream.pos);
  const at = rest.lastIndexOf(".");
  return at < 0 ? -1 : stream.pos + at;
}

function token(stream, state) {
  if (state.raw) {
    if ((stream.sol() || state.rawJustOpened) && stream.match("#END_ASP.")) {
      state.raw = state.rawJustOpened = false;
      return tokens.keyword;
    }
    state.rawJustOpened = false;
    // The content runs to the end of the line: a closing marker only counts at a line's start.
    stream.skipToEnd();
    return tokens.text;
  }
  if (state.directive) {
    const end = state.directiveEnd;
    if (stream.pos < end) {
      stream.pos = end;
      return tokens.text;
    }
    stream.next();
    state.directive = false;
    return tokens.punctuation;
  }
  if (stream.eatSpace()) return null;
  const sort = state.sortNext;
  state.sortNext = false;
  if (stream.match("%")) {
    stream.skipToEnd();
    return tokens.comment;
  }
  if (stream.match("#BEGIN_ASP")) {
    state.raw = state.rawJustOpened = true;
    return tokens.keyword;
  }
  // Target-dialect lines: #hide, hide (a word of its own), and show, const, domain with or without
  // '#' but followed by a blank, run to the last period of their line.
  const directive = stream.match(/^(#hide|hide(?![A-Za-z0-9_])|#?(?:show|const|domain)(?= ))/, false);
  if (directive && (stream.pos === 0 || !/[A-Za-z0-9_]/.test(stream.string[stream.pos - 1]))) {
    const keywordEnd = stream.pos + directive[0].length;
    const period = lastPeriod(stream);
    if (period >= keywordEnd) {
      stream.pos = keywordEnd;
      state.directive = true;
      state.directiveEnd = period;
      return tokens.keyword;
    }
  }
  if (stream.match(/^:-\s*(?=(sorts|objects|constants|variables)(?![A-Za-z0-9_]))/)) return tokens.punctuation;
  if (stream.match("::")) {
    state.sortNext = true;
    return tokens.typeOperator;
  }
  if (stream.match(">>")) {
    state.sortNext = true;
    return tokens.typeOperator;
  }
  if (stream.match("<-") || stream.match("->")) return tokens.implication;
  if (stream.match(/^(==|!=|<=|>=|<|>|=)/)) return tokens.compare;
  if (stream.match(/^(&|\||~)/)) return tokens.logic;
  if (stream.match("..")) return tokens.operator;
  if (stream.match(/^(\*\*|#pow|#div|#mod|\\|\+|-|\*|\/)/)) return tokens.arithmetic;
  if (stream.match("#abs")) return tokens.builtin;
  if (stream.match(/^#(?:minimize|maximize)(?![A-Za-z0-9_])/)) return tokens.keyword;
  if (stream.match("@")) return tokens.operator;
  if (stream.match(/^:(?!:|-)/)) return tokens.separator;
  if (stream.match(".")) return tokens.punctuation;
  if (stream.match(",") || stream.match(";")) return tokens.separator;
  if (stream.match("{") || stream.match("}")) return tokens.brace;
  if (stream.match("(") || stream.match(")")) return tokens.paren;
  if (stream.match(/^[0-9]+/)) return tokens.number;
  if (stream.match(variable)) return tokens.variable;
  const name = stream.match(word);
  if (name) {
    const text = name[0];
    if (sort || stream.match(/^\s*>>/, false)) return tokens.sort;
    if (/^(sorts|objects|constants|variables)$/.test(text)) return tokens.keyword;
    if (text === "not" && stream.peek() === " ") return tokens.logic;
    if (text === "mod") return tokens.arithmetic;
    if (text === "abs") return tokens.builtin;
    if (text === "boolean") return tokens.sort;
    if (text === "true" || text === "false") return tokens.bool;
    if (stream.match(/^\s*\(/, false)) return tokens.function;
    return tokens.constant;
  }
  stream.next();
  return tokens.invalid;
}

// The tokenizer alone and the stream it reads, for the tests.
export { StringStream };
export const modaspTokenizer = { name: "modasp", startState, copyState, token };

export const modasp = StreamLanguage.define(modaspTokenizer);
