// The solver's worker: clingo compiled to WebAssembly (the npm package clingo-wasm), single-threaded,
// as a page served without cross-origin isolation can run it. A message {id, program, options} is
// answered by {id, model} for each answer set as it is found, then by {id, result} with clingo's
// --outf=2 document. The page stops a solve by ending this worker.
import { init } from "../node_modules/clingo-wasm/dist/run.js";

// clingo.wasm beside this file in the page's folder.
const ready = init({ singleThreaded: true, locateFile: (file) => new URL(file, import.meta.url).href });

onmessage = async (event) => {
  const { id, program, options } = event.data;
  try {
    const run = await ready;
    // The models count is among the options already (as --solve passes it): none is added here.
    const result = run(program, "", options, (model) => postMessage({ id, model }));
    postMessage({ id, result });
  } catch (e) {
    postMessage({ id, result: { Result: "ERROR", Error: String(e) } });
  }
};
