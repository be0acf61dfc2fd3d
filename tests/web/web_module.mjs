// The page's wasm module under node, for runs with both standard streams
// redirected: each run is a fresh instance of the one compiled module, fed
// its standard input whole, and it gives back what the run wrote to
// standard output, what it printed, and its exit status.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

export async function loadWebModule(siteDir) {
  const createTavir = createRequire(import.meta.url)(resolve(siteDir, "tavir.js"));
  const compiled = await WebAssembly.compile(readFileSync(join(siteDir, "tavir.wasm")));

  return function runRedirected(input, onOutput) {
    return new Promise((resolveRun, rejectRun) => {
      let position = 0;
      const output = [];
      const printed = [];
      const host = {
        isConsole: () => false,
        inputByte: () => (position < input.length ? input[position++] : -1),
        writeOutput: (bytes) => (onOutput ? onOutput(bytes) : output.push(Buffer.from(bytes))),
        // Nothing is drawn with both streams redirected, and no key is
        // asked for: a wait would be a fault of the run.
        writeTerminal: () => {},
        takeTyped: () => new Uint8Array(0),
        waitTyped: () => {
          rejectRun(new Error("a redirected run waited for a key"));
          return new Promise(() => {});
        },
        discardTyped: () => {},
        printerByte: (byte) => printed.push(byte),
        printerDocument: () => {},
        runEnded: (status) => resolveRun({ output: Buffer.concat(output), status, printed: Buffer.from(printed) }),
      };
      createTavir({
        tavirHost: host,
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), rejectRun);
          return {};
        },
        print: (text) => process.stderr.write(`${text}\n`),
        printErr: (text) => process.stderr.write(`${text}\n`),
        onAbort: (what) => rejectRun(new Error(`the run aborted: ${what}`)),
      }).catch(rejectRun);
    });
  };
}
