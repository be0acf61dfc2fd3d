// Random redirected sessions through the page's wasm module (under node)
// against the Linux build: the same standard output, byte for byte, and the
// same exit status; for sessions that print, the same printer bytes.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { printedSession, session } from "./session_generator.mjs";
import { loadWebModule } from "./web_module.mjs";

const siteDir = process.env.TAVIR_SITE_DIR;
const binary = process.env.TAVIR_BINARY;
const sessions = 600;
const printedSessions = 60;

let runWeb;
let spoolerDir;

// The Linux build's print spooler for the printed sessions: an lpstat that
// names a destination and an lp that keeps each job, in a folder that is
// the run's whole PATH.
function makeSpooler() {
  const dir = mkdtempSync(join(tmpdir(), "tavir-corpus-"));
  writeFileSync(join(dir, "lpstat"), "#!/bin/sh\necho 'system default destination: page'\n");
  writeFileSync(join(dir, "lp"), `#!/bin/sh\nexec /bin/cat >>'${join(dir, "printed")}'\n`);
  chmodSync(join(dir, "lpstat"), 0o755);
  chmodSync(join(dir, "lp"), 0o755);
  return dir;
}

function runLinux(input) {
  rmSync(join(spoolerDir, "printed"), { force: true });
  const run = spawnSync(binary, [], { input, env: { PATH: spoolerDir }, maxBuffer: 1 << 26 });
  const printedFile = join(spoolerDir, "printed");
  return {
    output: run.stdout,
    status: run.status,
    printed: existsSync(printedFile) ? readFileSync(printedFile) : Buffer.alloc(0),
  };
}

before(async () => {
  assert.ok(siteDir && binary, "TAVIR_SITE_DIR and TAVIR_BINARY name the page and the Linux build");
  runWeb = await loadWebModule(siteDir);
  spoolerDir = makeSpooler();
});

after(() => rmSync(spoolerDir, { recursive: true, force: true }));

const fatalReport = /at address [0-9A-F]{4}:[0-9A-F]{4}/g;

// The first difference, for the report.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  return `at byte ${i}: web ${JSON.stringify(a.subarray(i, i + 40).toString("latin1"))}, linux ${JSON.stringify(b.subarray(i, i + 40).toString("latin1"))}`;
}

test(`${sessions} random redirected sessions: the same output and status as the Linux build`, async () => {
  const differing = [];
  let charts = 0;
  let reports = 0;
  for (let seed = 1; seed <= sessions; seed++) {
    const input = session(seed);
    const linux = runLinux(input);
    const web = await runWeb(input);
    charts += (linux.output.toString("latin1").match(/Satellite Aiming Chart for/g) ?? []).length;
    if (linux.output.toString("latin1").match(fatalReport)) reports++;
    if (web.status !== linux.status) differing.push(`session ${seed}: status ${web.status}, linux ${linux.status}`);
    else if (!web.output.equals(linux.output))
      differing.push(`session ${seed}: ${firstDifference(web.output, linux.output)}`);
  }
  console.log(
    `corpus: ${sessions} sessions, ${charts} charts, ${reports} fatal reports ` +
      `${differing.length} differing`,
  );
  assert.ok(charts > sessions / 3, `only ${charts} charts were drawn: the sessions miss the chart`);
  assert.deepEqual(differing, []);
});

test(`${printedSessions} printed sessions: the same printer bytes as the Linux build's spooler job`, async () => {
  const differing = [];
  for (let seed = 1; seed <= printedSessions; seed++) {
    const input = printedSession(seed);
    const linux = runLinux(input);
    const web = await runWeb(input);
    assert.ok(linux.printed.length > 0, `session ${seed}: the Linux build printed nothing`);
    if (web.status !== linux.status) differing.push(`session ${seed}: status ${web.status}, linux ${linux.status}`);
    else if (!web.output.equals(linux.output)) differing.push(`session ${seed} output: ${firstDifference(web.output, linux.output)}`);
    else if (!web.printed.equals(linux.printed))
      differing.push(`session ${seed} printer: ${firstDifference(web.printed, linux.printed)}`);
  }
  console.log(`printed corpus: ${printedSessions} sessions, ${differing.length} differing`);
  assert.deepEqual(differing, []);
});
