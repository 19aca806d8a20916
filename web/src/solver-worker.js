// The solver's worker: clingo compiled to WebAssembly (the npm package clingo-wasm), single-threaded,
// as a page served without cross-origin isolation can run it, driven by the page's own runner. A
// message {id, program, options, keep, compiled} is answered by {id, batch: {found, witnesses, last}} as
// answer sets are found (the count so far, and the witnesses kept since the batch before), then by
// {id, result, unkept}: clingo's --outf=2 document with the witnesses kept, and how many more it
// found. The page stops a solve by ending this worker, and makes a new one after a failed run,
// since a run that traps leaves the module unusable.
import { clingoRunner } from "./clingo-runner.js";

// Made at the first message, with the compiled module it brings (else from clingo.wasm beside this
// file in the page's folder).
let ready = null;

onmessage = async (event) => {
  const { id, program, options, keep, compiled } = event.data;
  let outcome;
  try {
    ready ??= clingoRunner((file) => new URL(file, import.meta.url).href, compiled);
    const run = await ready;
    outcome = run(program, options, keep, (batch) => postMessage({ id, batch }));
  } catch (e) {
    outcome = { document: { Result: "ERROR", Error: String(e) }, unkept: 0 };
  }
  postMessage({ id, result: outcome.document, unkept: outcome.unkept });
};
