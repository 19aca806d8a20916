// The page's runner of clingo-wasm's module (dist/clingo.js): one solver run at a time, its --outf=2
// document read line by line as clingo prints it, the answer sets handed on as they are found, and
// only the first ones (or, in an optimisation, the last ones) kept, the others counted.
import createClingo from "../node_modules/clingo-wasm/dist/clingo.js";

// clingo's exit statuses for a failed run: out of memory (33), an internal error (65), a syntax or
// command line error (128). The module reports them through the status, not as an exception.
const failedStatuses = new Set([33, 65, 128]);

// At most this many bytes of witnesses' text are kept, however few witnesses that is: an answer
// set of a large model can take megabytes.
const keptBytesLimit = 16 << 20;

// Reads clingo's --outf=2 document from its lines. The witnesses (the objects of a "Witnesses"
// list) are taken out as they close: the first `keep` are kept, the others counted, or, once a
// witness has costs (an optimisation, whose answer is its best and so its last witness), the last
// `keep`. Everything else is the document's frame, kept as text with its witness lists empty.
// JSON strings hold no line feed, so each line is read on its own; the frame's keys that matter
// hold no escapes.
export class DocumentLines {
  constructor(keep) {
    this.keep = keep;
    this.found = 0; // witnesses seen
    this.kept = []; // their texts
    this.keptBytes = 0;
    this.full = false; // the kept texts reached their limit of bytes
    this.last = false; // keeping the last witnesses rather than the first
    this.fresh = []; // texts kept since take() was last called
    this.frame = [];
    this.stack = []; // per open container: true for a "Witnesses" list
    this.key = ""; // the last string read, a key if a colon follows
    this.inWitnesses = false; // inside a witness list, whose text is left out of the frame
    this.witnessDepth = 0; // the stack's depth inside the witness being read, 0 outside one
    this.witness = []; // the pieces of the witness being read
    this.keeping = false; // whether the witness being read may be kept (else it is only counted)
  }

  line(text) {
    let from = 0; // where the frame's text of this line starts again
    let witnessFrom = this.witnessDepth && this.keeping ? 0 : -1;
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c === 34 /* " */) {
        const end = stringEnd(text, i);
        if (!this.witnessDepth) this.key = text.slice(i + 1, end);
        i = end;
      } else if (c === 123 /* { */ || c === 91 /* [ */) {
        if (this.witnessDepth) {
          ++this.witnessDepth;
        } else if (this.inWitnesses && c === 123) {
          this.witnessDepth = 1;
          this.keeping = this.found === 0 || this.last || (!this.full && this.kept.length < this.keep);
          witnessFrom = this.keeping ? i : -1;
          this.witness = [];
        } else {
          const list = c === 91 && this.key === "Witnesses" && this.stack.length > 0;
          this.stack.push(list);
          if (list) {
            this.frame.push(text.slice(from, i + 1));
            this.inWitnesses = true;
          }
        }
      } else if (c === 125 /* } */ || c === 93 /* ] */) {
        if (this.witnessDepth) {
          if (--this.witnessDepth === 0) {
            if (this.keeping) {
              this.witness.push(text.slice(witnessFrom, i + 1));
              witnessFrom = -1;
              this.takeWitness(this.witness.join(""));
            } else {
              ++this.found;
            }
          }
        } else if (this.stack.pop() && this.inWitnesses) {
          this.inWitnesses = false;
          from = i;
        }
      } else if (c === 44 /* , */ && !this.witnessDepth) {
        this.key = "";
      }
    }
    if (witnessFrom >= 0) this.witness.push(text.slice(witnessFrom), "\n");
    if (!this.inWitnesses) this.frame.push(text.slice(from), "\n");
  }

  takeWitness(text) {
    ++this.found;
    if (this.found === 1) this.last = "Costs" in JSON.parse(text);
    if (this.last) {
      this.kept.push(text);
      this.keptBytes += text.length;
      while (this.kept.length > this.keep || (this.keptBytes > keptBytesLimit && this.kept.length > 1))
        this.keptBytes -= this.kept.shift().length;
      this.fresh.push(text);
      if (this.fresh.length > this.kept.length) this.fresh.shift();
      return;
    }
    if (this.keptBytes + text.length > keptBytesLimit) this.full = true;
    if (this.full || this.kept.length >= this.keep) return;
    this.kept.push(text);
    this.keptBytes += text.length;
    this.fresh.push(text);
  }

  // The witnesses kept since the last call, as objects.
  take() {
    const taken = this.fresh.map((t) => JSON.parse(t));
    this.fresh = [];
    return taken;
  }

  // The whole document, its witnesses those kept (in the first call, in their order).
  document() {
    const document = JSON.parse(this.frame.join(""));
    if (this.kept.length && Array.isArray(document.Call) && document.Call.length)
      document.Call[0].Witnesses = this.kept.map((t) => JSON.parse(t));
    return document;
  }
}

// The index of the quote that closes the string opening at `start`.
function stringEnd(text, start) {
  let end = text.indexOf('"', start + 1);
  while (end > 0) {
    let backslashes = 0;
    while (text.charCodeAt(end - 1 - backslashes) === 92) ++backslashes;
    if (backslashes % 2 === 0) return end;
    end = text.indexOf('"', end + 1);
  }
  return text.length;
}

// The module, made once, from `compiled` (clingo.wasm compiled already: a WebAssembly.Module,
// whose code every worker given it shares) or else from the file that `locateFile` finds.
export async function clingoRunner(locateFile, compiled) {
  let reading = null;
  const errors = [];
  const instantiate = compiled && ((imports, receive) => {
    WebAssembly.instantiate(compiled, imports).then(receive);
    return {};
  });
  const clingo = await createClingo({
    locateFile,
    ...(instantiate ? { instantiateWasm: instantiate } : {}),
    print: (line) => reading && reading(line),
    printErr: (line) => errors.push(line),
  });

  // One run: `options` are clingo's arguments after its name (with the count of answer sets);
  // `onBatch({found, witnesses, last})` is called at the first witness and then at most every
  // `interval` milliseconds with the witnesses kept since the call before. Returns
  // {document, unkept}: clingo's result object with the kept witnesses, and how many it found
  // beyond them; an ERROR result when the run fails.
  return function run(program, options, keep, onBatch, interval = 50) {
    const lines = new DocumentLines(keep);
    errors.length = 0;
    let flushed = 0;
    let sent = 0;
    const flush = () => {
      flushed = performance.now();
      sent = lines.found;
      onBatch({ found: lines.found, witnesses: lines.take(), last: lines.last });
    };
    reading = (line) => {
      const before = lines.found;
      lines.line(line);
      if (lines.found !== before && (sent === 0 || performance.now() - flushed >= interval)) flush();
    };
    try {
      const status = clingo.ccall("run", "number", ["string", "string"], [program, `--outf=2 ${options.join(" ")}`]);
      if (failedStatuses.has(status))
        return { document: { Result: "ERROR", Error: errors.join("\n") || `clingo failed with status ${status}` }, unkept: 0 };
      if (lines.found !== sent) flush();
      const document = lines.document();
      delete document.Input;
      document.Warnings = errors.join("\n").split("\n\n");
      return { document, unkept: lines.found - lines.kept.length };
    } catch (e) {
      const said = errors.join("\n");
      return { document: { Result: "ERROR", Error: said ? `${said}\n${e}` : String(e) }, unkept: 0 };
    } finally {
      reading = null;
    }
  };
}
