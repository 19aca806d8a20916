// The translator's worker: the library and solving's steps compiled to WebAssembly, one call per
// message, so that typing never waits for a translation. A message {id, call, ...} is answered by
// {id, result, millis}, result being the call's JSON document (web/glue/playground.cpp).
import createTranslator from "./translator.js";

const ready = createTranslator();
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Copies the bytes into the module's memory; returns the pointer (the caller frees it).
function put(m, bytes) {
  const p = m._malloc(bytes.length + 1);
  m.HEAPU8.set(bytes, p);
  m.HEAPU8[p + bytes.length] = 0;
  return p;
}

function call(m, run) {
  const size = m._malloc(4);
  const owned = [];
  try {
    const result = run((bytes) => {
      const p = put(m, bytes);
      owned.push(p);
      return p;
    }, size);
    if (!result) throw new Error("the translator ran out of memory");
    // The memory may have grown during the call: read through the current view.
    const text = decoder.decode(m.HEAPU8.subarray(result, result + m.HEAPU32[size >> 2]));
    m._free(result);
    return JSON.parse(text);
  } finally {
    for (const p of owned) m._free(p);
    m._free(size);
  }
}

const calls = {
  // mode: 0 the default program, 1 the clingo program, 2 the check alone.
  translate(m, { model, mode, flags }) {
    const bytes = encoder.encode(model);
    return call(m, (put, size) => m._modasp_translate(put(bytes), bytes.length, mode, flags, size));
  },
  // A solving session (its handle in the answer, until solveFree): the runs it wants, then their results.
  solveStart(m, { model, flags, options }) {
    const bytes = encoder.encode(model);
    const asked = encoder.encode(JSON.stringify(options));
    return call(m, (put, size) => m._modasp_solve_start(put(bytes), bytes.length, flags, put(asked), asked.length, size));
  },
  solveNext(m, { session, results }) {
    const given = encoder.encode(JSON.stringify(results));
    return call(m, (put, size) => m._modasp_solve_next(session, put(given), given.length, size));
  },
  solveFree(m, { session }) {
    m._modasp_solve_free(session);
    return null;
  },
};

onmessage = async (event) => {
  const { id, call: name } = event.data;
  try {
    const m = await ready;
    const start = performance.now();
    const result = calls[name](m, event.data);
    postMessage({ id, result, millis: performance.now() - start });
  } catch (e) {
    postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
