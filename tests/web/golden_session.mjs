// The golden Dallas session (tests/golden/dallas_session.txt), read as the
// C++ tests read it: the page's tests take the chart and its closing
// question from there, never from a copy.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const file = join(dirname(fileURLToPath(import.meta.url)), "..", "golden", "dallas_session.txt");

const escapes = { "\\": "\\", r: "\r", n: "\n", f: "\f", a: "\x07" };

function unescape(line) {
  return line.replace(/\\(x[0-9A-Fa-f]{2}|.)/g, (_, code) => {
    if (code[0] === "x" && code.length === 3) return String.fromCharCode(parseInt(code.slice(1), 16));
    if (!(code in escapes)) throw new Error(`golden session: an unknown escape \\${code}`);
    return escapes[code];
  });
}

function parse(text) {
  const sections = {};
  let current = null;
  for (const line of text.split("\n")) {
    if (line === "" || line.startsWith("#")) continue;
    if (line.startsWith("== ")) {
      current = line.slice(3);
      sections[current] = [];
    } else if (current === null) {
      throw new Error("golden session: text before the first section");
    } else {
      sections[current].push(current === "screen" ? unescape(line.slice(1, -1)) : unescape(line));
    }
  }
  return {
    keys: sections.keys.join(""),
    screen: sections.screen,
    standardOutput: sections["standard output"].join(""),
    printer: sections.printer.join(""),
  };
}

export const dallasSession = parse(readFileSync(file, "latin1"));

const outputLines = dallasSession.standardOutput.split("\r\n");
// The session's standard output ends with it, the run waiting for its key.
export const closingQuestion = outputLines.at(-1);

// The chart's rows on the screen: after the second rule of its heading, up
// to the closing question.
const rule = "-".repeat(70);
const secondRule = outputLines.indexOf(rule, outputLines.indexOf(rule) + 1);
export const dallasScreenRows = outputLines.slice(secondRule + 1, -1);
