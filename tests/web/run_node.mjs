// Runs the page's wasm module under node with both standard streams
// redirected, as the Linux build runs with them redirected: standard input
// is read to its end first, standard output is written as it comes, and
// the process exits with the run's status. The printer's bytes go to the
// file named by the one argument, if there is one.
//   node run_node.mjs SITE-DIR [PRINTER-FILE] < input > output
import { readFileSync, writeFileSync, writeSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

const [siteDir, printerFile] = process.argv.slice(2);
const createTavir = createRequire(import.meta.url)(resolve(siteDir, "tavir.js"));

const input = readFileSync(0);
let inputPosition = 0;
const printed = [];

function writeAll(bytes) {
  for (let done = 0; done < bytes.length; ) done += writeSync(1, bytes, done);
}

const host = {
  isConsole: () => false,
  inputByte: () => (inputPosition < input.length ? input[inputPosition++] : -1),
  writeOutput: writeAll,
  // Nothing is drawn with both streams redirected, and no key is asked for.
  writeTerminal: () => {},
  takeTyped: () => new Uint8Array(0),
  waitTyped: () => new Promise(() => {}),
  discardTyped: () => {},
  printerByte: (byte) => printed.push(byte),
  printerDocument: () => {},
  runEnded: (status) => {
    if (printerFile) writeFileSync(printerFile, Uint8Array.from(printed));
    process.exit(status);
  },
};

createTavir({
  tavirHost: host,
  wasmBinary: readFileSync(join(siteDir, "tavir.wasm")),
  print: (text) => process.stderr.write(`${text}\n`),
  printErr: (text) => process.stderr.write(`${text}\n`),
});
