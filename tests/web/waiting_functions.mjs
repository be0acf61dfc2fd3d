// Lists the wasm functions that are on the stack when the run waits, for
// web/waiting_functions.txt, the only functions Asyncify instruments in the
// page's module. It runs the wait sessions on the module linked with every
// function's name and every function that may wait instrumented
// (tavir_names.js, which `make web` links beside tavir.js), one key a
// wait, and takes the stack at each wait for a key and at the one pause.
//   node tests/web/waiting_functions.mjs build-web-cmake > web/waiting_functions.txt
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

import { waitSessions } from "./wait_sessions.mjs";

function runSession(createTavir, compiled, steps) {
  const keys = steps.filter((step) => step.bytes !== undefined).map((step) => step.bytes);
  const stacks = [];
  let typed = [];
  let next = 0;
  const stack = () => {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = Infinity;
    const trace = new Error().stack;
    Error.stackTraceLimit = limit;
    return trace;
  };
  return new Promise((resolveRun, rejectRun) => {
    const host = {
      isConsole: () => true,
      inputByte: () => -1,
      writeOutput: () => {},
      writeTerminal: () => {},
      // The page's screen at its usual size, nothing on it before the run.
      screenRows: () => 25,
      screenInUse: () => false,
      takeTyped: (capacity) => Uint8Array.from(typed.splice(0, capacity)),
      waitTyped: () => {
        stacks.push(stack());
        if (next >= keys.length) {
          rejectRun(new Error("the session ran out of keys"));
          return new Promise(() => {});
        }
        typed.push(...Buffer.from(keys[next++], "latin1"));
        return new Promise((wake) => setTimeout(wake, 0));
      },
      discardTyped: () => {
        typed = [];
      },
      printerByte: () => {},
      printerDocument: () => {},
      runEnded: (status) => resolveRun({ status, stacks, keysLeft: keys.length - next }),
    };
    createTavir({
      tavirHost: host,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), rejectRun);
        return {};
      },
      print: () => {},
      printErr: (line) => process.stderr.write(`${line}\n`),
      onAbort: (what) => rejectRun(new Error(`the run aborted: ${what}`)),
    }).catch(rejectRun);
  });
}

export async function waitingFunctions(buildDir) {
  const createTavir = createRequire(import.meta.url)(resolve(buildDir, "tavir_names.js"));
  const compiled = await WebAssembly.compile(readFileSync(join(buildDir, "tavir_names.wasm")));
  const names = new Set();
  // The pause is the one wait on a timer: its stack is taken there.
  const realSetTimeout = globalThis.setTimeout;
  let pauses = [];
  globalThis.setTimeout = (callback, delay, ...rest) => {
    const trace = new Error().stack;
    if (trace.includes("wasm-function")) pauses.push(trace);
    return realSetTimeout(callback, delay, ...rest);
  };
  try {
    for (const [name, steps] of Object.entries(waitSessions)) {
      pauses = [];
      const run = await runSession(createTavir, compiled, steps);
      if (run.status !== 0 || run.keysLeft !== 0) throw new Error(`${name}: status ${run.status}, ${run.keysLeft} keys left`);
      for (const trace of [...run.stacks, ...pauses]) {
        for (const line of trace.split("\n")) {
          const frame = line.match(/^\s+at (.*) \(wasm:\/\/wasm\/[^)]*\)$/);
          if (frame) names.add(frame[1]);
        }
      }
    }
  } finally {
    globalThis.setTimeout = realSetTimeout;
  }
  return [...names].sort();
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  for (const name of await waitingFunctions(process.argv[2])) console.log(name);
}
