// Runs the page's wasm module under node with both standard streams
// redirected, as the Linux build runs with them redirected: standard input
// is read to its end first, standard output is written as it comes, and
// the process exits with the run's status. The printer's bytes go to the
// file named by the second argument, if there is one.
//   node run_node.mjs SITE-DIR [PRINTER-FILE] < input > output
import { readFileSync, writeFileSync, writeSync } from "node:fs";

import { loadWebModule } from "./web_module.mjs";

const [siteDir, printerFile] = process.argv.slice(2);
const runRedirected = await loadWebModule(siteDir);
const run = await runRedirected(readFileSync(0), (bytes) => {
  for (let done = 0; done < bytes.length; ) done += writeSync(1, bytes, done);
});
if (printerFile) writeFileSync(printerFile, run.printed);
process.exitCode = run.status;
