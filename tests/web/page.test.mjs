// The page in Debian's chromium: the Dallas session against the Linux build
// in a real terminal, the line editor's keys, the printed chart through the
// browser's PDF, a phone's viewports, offline use, the end.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { binary, browserForThisFile, openPage, sharedPage, siteDir } from "./browser.mjs";
import { browserCases, toChart } from "./browser_cases.mjs";
import { closingQuestion, dallasScreenRows, dallasSession } from "./golden_session.mjs";
import { LinuxTerminal } from "./linux_terminal.mjs";
import { introductionEnd, screenRows, settledRows } from "./page_screen.mjs";

const session = browserForThisFile();

// A phone, with touch, at `scale` device pixels a CSS pixel.
function phone(width, height, scale = 3) {
  return { viewport: { width, height }, deviceScaleFactor: scale, isMobile: true, hasTouch: true };
}

// One step of typing: literal text key by key, or a named key.
async function typeInPage(page, step) {
  if (step.text !== undefined) await page.keyboard.type(step.text, { delay: 10 });
  else if (step.key !== undefined) await page.keyboard.press(step.key);
  else if (step.pause !== undefined) await page.waitForTimeout(step.pause);
  else await page.click(`button:text-is("${step.button}")`);
}

test("the Dallas session (Chromium), no request outside the page's origin", async (t) => {
  const { context, page, foreign } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await toChart(sharedPage(page));
  if (process.env.TAVIR_SCREENSHOT) await page.screenshot({ path: process.env.TAVIR_SCREENSHOT });
  assert.deepEqual(foreign, [], "requests outside the page's origin");
});

for (const browserCase of browserCases) {
  test(`Chromium: ${browserCase.name}`, async (t) => {
    const { context, page } = await openPage(session.browser, session.origin);
    t.after(() => context.close());
    await browserCase.run(sharedPage(page), { origin: session.origin, binary });
  });
}

// The line editor at the location prompt: what each key leaves on the
// prompt's row. Keys the browser keeps for itself go through the page's own
// buttons, as a person gives them.
const prompt = "Location name: ";
const editorCases = [
  { name: "Left, Right move; overtyping", steps: [{ text: "abcd" }, { key: "ArrowLeft" }, { key: "ArrowLeft" }, { key: "ArrowLeft" }, { key: "ArrowRight" }, { text: "X" }], row: "abXd" },
  { name: "Ctrl-] and Ctrl-\\ move", steps: [{ text: "abc" }, { key: "Control+BracketRight" }, { key: "Control+BracketRight" }, { key: "Control+Backslash" }, { text: "X" }], row: "abX" },
  { name: "Home and End", steps: [{ text: "abc" }, { key: "Home" }, { text: "X" }, { key: "End" }, { text: "Y" }], row: "XbcY" },
  { name: "Ctrl-K to the start, Ctrl-N (a page button) to the end", steps: [{ text: "abc" }, { key: "Control+k" }, { text: "X" }, { button: "Ctrl-N" }, { text: "Y" }], row: "XbcY" },
  { name: "Ctrl-Left and Ctrl-Right by words", steps: [{ text: "one two three" }, { key: "Control+ArrowLeft" }, { key: "Control+ArrowLeft" }, { text: "X" }, { key: "Control+ArrowRight" }, { text: "Y" }], row: "one Xwo Yhree" },
  { name: "Ctrl-B and Ctrl-F by words", steps: [{ text: "one two three" }, { key: "Control+b" }, { key: "Control+b" }, { text: "X" }, { key: "Control+f" }, { text: "Y" }], row: "one Xwo Yhree" },
  { name: "Backspace", steps: [{ text: "abc" }, { key: "Backspace" }, { key: "Backspace" }], row: "a" },
  { name: "Delete", steps: [{ text: "abc" }, { key: "Home" }, { key: "Delete" }], row: "bc" },
  { name: "Ctrl-End erases to the end", steps: [{ text: "abcdef" }, { key: "Home" }, { key: "ArrowRight" }, { key: "ArrowRight" }, { key: "Control+End" }], row: "ab" },
  { name: "Ctrl-E erases to the end", steps: [{ text: "abcdef" }, { key: "Home" }, { key: "ArrowRight" }, { key: "Control+e" }], row: "a" },
  // A lone Esc is a key once nothing has followed it for a moment.
  { name: "Esc erases the reply", steps: [{ text: "abc" }, { key: "Escape" }, { pause: 200 }, { text: "Z" }], row: "Z" },
  { name: "Ctrl-U erases the reply", steps: [{ text: "abc" }, { key: "Control+u" }, { text: "Z" }], row: "Z" },
  { name: "Insert inserts", steps: [{ text: "abc" }, { key: "Home" }, { key: "Insert" }, { text: "XY" }], row: "XYabc" },
  { name: "Ctrl-R inserts", steps: [{ text: "abc" }, { key: "Home" }, { key: "Control+r" }, { text: "X" }], row: "Xabc" },
  { name: "Tab (a page button) blanks to the next tab stop", steps: [{ text: "ab" }, { button: "Tab" }, { text: "c" }], row: "ab      c" },
  { name: "Ctrl-P types code 16, as in a terminal", steps: [{ text: "ab" }, { key: "Control+p" }, { text: "c" }], row: "ab►c" },
  { name: "a character with a PC glyph is typed as that glyph; one without beeps", steps: [{ text: "é" }, { text: "€" }, { text: "½░" }], row: "é½░", bells: 1 },
  { name: "F1 does nothing, silently", steps: [{ text: "ab" }, { key: "F1" }, { text: "c" }], row: "abc", bells: 0 },
  { name: "F11 (a page button) does nothing, silently", steps: [{ text: "ab" }, { button: "F11" }, { text: "c" }], row: "abc", bells: 0 },
  { name: "PgUp beeps", steps: [{ text: "ab" }, { key: "PageUp" }, { text: "c" }], row: "abc", bells: 1 },
  { name: "Up beeps", steps: [{ text: "ab" }, { key: "ArrowUp" }, { text: "c" }], row: "abc", bells: 1 },
  { name: "Ctrl-PgDn (a page button) beeps", steps: [{ text: "ab" }, { button: "Ctrl-PgDn" }, { text: "c" }], row: "abc", bells: 1 },
  { name: "Ctrl-C (a page button) breaks", steps: [{ text: "abc" }, { button: "Ctrl-C" }], row: "abc*Break*", next: "Press any key to return to system" },
];

test("the line editor's keys", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  for (const editorCase of editorCases) {
    await t.test(editorCase.name, async () => {
      await page.goto(`${session.origin}/`);
      await settledRows(page, introductionEnd);
      await page.keyboard.type("y");
      await page.keyboard.press("Enter");
      await settledRows(page, prompt);
      for (const step of editorCase.steps) await typeInPage(page, step);
      const rows = await settledRows(page, prompt);
      const index = rows.findIndex((row) => row.startsWith(prompt));
      assert.equal(rows[index].trimEnd(), prompt + editorCase.row);
      if (editorCase.next) assert.equal(rows[index + 1].trimEnd(), editorCase.next);
      if (editorCase.bells !== undefined) assert.equal(await page.evaluate(() => window.tavirPage.bells), editorCase.bells);
    });
  }
});

test("Ctrl-T (a page button) shows and hides the function-key row", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  await page.keyboard.type("y");
  await page.keyboard.press("Enter");
  await page.keyboard.type("ab");
  await page.click('button:text-is("Ctrl-T")');
  const labels = Array.from({ length: 10 }, (_, i) => String(i + 1).padEnd(8)).join("");
  let rows = await settledRows(page, "1       2");
  assert.equal(rows[rows.length - 1], labels);
  await page.click('button:text-is("Ctrl-T")');
  await page.waitForFunction(() => window.tavirPage.screenRows().at(-1).trim() === "");
  rows = await screenRows(page);
  assert.equal(rows.find((row) => row.startsWith(prompt)).trimEnd(), `${prompt}ab`);
});

// The Linux build's printer bytes for the same dialogue, through a spooler
// whose lp keeps the job.
function linuxPrinted(input) {
  const dir = mkdtempSync(join(tmpdir(), "tavir-web-print-"));
  try {
    writeFileSync(join(dir, "lpstat"), "#!/bin/sh\necho 'system default destination: page'\n");
    writeFileSync(join(dir, "lp"), `#!/bin/sh\nexec /bin/cat >>'${join(dir, "printed")}'\n`);
    chmodSync(join(dir, "lpstat"), 0o755);
    chmodSync(join(dir, "lp"), 0o755);
    const run = spawnSync(binary, [], { input, env: { PATH: dir } });
    assert.equal(run.status, 0);
    return readFileSync(join(dir, "printed"), "latin1");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Lines as printed: CR LF as LF, trailing blanks dropped, a form feed a
// page break; blank lines carry nothing to compare.
function printedLines(text) {
  return text
    .replace(/\r\n/g, "\n")
    .split(/[\n\f]/)
    .map((line) => line.trimEnd())
    .filter((line) => line !== "");
}

test("the printed chart: the browser's PDF holds the Linux build's printer lines, in order", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  for (const step of [{ text: "y" }, { key: "Enter" }, { text: "Dallas" }, { key: "Enter" }, { text: "9" }, { key: "Enter" }, { text: "d32" }, { key: "Enter" }, { text: "97" }, { key: "Enter" }, { text: "p" }])
    await typeInPage(page, step);
  await settledRows(page, closingQuestion);
  await page.waitForSelector("#print:not([hidden])");
  const dir = mkdtempSync(join(tmpdir(), "tavir-web-pdf-"));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  await page.emulateMedia({ media: "print" });
  // No left margin, so that the text's columns count from the paper's edge;
  // the layout takes the print font's pitch, 0.602 of its 10 points, so that
  // runs of blanks inside a line keep their width.
  await page.pdf({ path: join(dir, "chart.pdf"), format: "Letter", margin: { top: "0.5in", bottom: "0.5in", left: "0", right: "0" } });
  execFileSync("pdftotext", ["-layout", "-fixed", "6.02", join(dir, "chart.pdf"), join(dir, "chart.txt")]);
  const pdfText = readFileSync(join(dir, "chart.txt"), "utf8");
  const expected = printedLines(linuxPrinted(dallasSession.keys));
  assert.ok(expected.length > 20, "the Linux build printed a chart");
  assert.equal(printedLines(await page.evaluate(() => window.tavirPage.printedText())).join("\n"), expected.join("\n"));
  const pdfLines = printedLines(pdfText);
  // Each printed line is a line of the PDF's text of its own, in order.
  let at = 0;
  for (const line of expected) {
    while (at < pdfLines.length && pdfLines[at] !== line) at++;
    assert.ok(at < pdfLines.length, `the PDF lacks the printed line ${JSON.stringify(line)}:\n${pdfText}`);
    at++;
  }
  // Nothing but the chart is printed: the terminal stays off the paper.
  assert.equal(pdfLines.length, expected.length, pdfText);
});

test("a phone held sideways (844x390): all 80 columns fit, the page's keys type a reply", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, phone(844, 390, 1));
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  const fit = await page.evaluate(() => {
    const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
    return { right: screen.right, cell: screen.width / 80, width: window.innerWidth };
  });
  assert.ok(fit.right <= fit.width, `the screen reaches ${fit.right} px of ${fit.width}`);
  assert.ok(fit.cell >= 7, `cells ${fit.cell} px wide`);
  await page.tap('button:text-is("Y")');
  await page.tap('button:text-is("Enter")');
  await settledRows(page, "Location name: ");
  for (const key of ["D", "M", "S", "P", "Space", "Backspace", "Enter"]) await page.tap(`button:text-is("${key}")`);
  const rows = await settledRows(page, "Magnetic Deviation?");
  assert.ok(rows.some((row) => row.trimEnd() === "Location name: dmsp"), rows.join("\n"));
});

test("a phone held upright (390x844): cells stay readable, the view follows the cursor", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, phone(390, 844, 1));
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  const cell = await page.evaluate(() => document.querySelector(".xterm-screen").getBoundingClientRect().width / 80);
  assert.ok(cell >= 7, `cells ${cell} px wide`);
  assert.ok(await page.isVisible("#turn-hint"));
  await page.tap('button:text-is("Y")');
  await page.tap('button:text-is("Enter")');
  await page.keyboard.type("A long location name that runs far to the right");
  await settledRows(page, "far to the right");
  const view = await page.evaluate(() => {
    const frame = document.getElementById("screen-frame");
    const x = window.tavirPage.terminal.buffer.active.cursorX * (frame.scrollWidth / 80);
    return { x, left: frame.scrollLeft, width: frame.clientWidth };
  });
  assert.ok(view.x >= view.left && view.x <= view.left + view.width, `cursor at ${view.x} px, view ${view.left}..${view.left + view.width}`);
});

test("offline: after the first load, a reload with the network off runs a chart", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null || (location.reload(), false), null, {
    polling: 1000,
  }).catch(() => {});
  await context.setOffline(true);
  await page.reload();
  await settledRows(page, introductionEnd);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the service worker serves the page");
  for (const step of [{ text: "y" }, { key: "Enter" }, { text: "Dallas" }, { key: "Enter" }, { text: "9" }, { key: "Enter" }, { text: "d32" }, { key: "Enter" }, { text: "97" }, { key: "Enter" }, { text: "s" }])
    await typeInPage(page, step);
  const rows = await settledRows(page, closingQuestion);
  // The chart's last rows stand above the question, as the golden session has them.
  const question = rows.findIndex((row) => row.trimEnd() === closingQuestion);
  assert.ok(question >= 10, rows.join("\n"));
  assert.deepEqual(rows.slice(question - 10, question).map((row) => row.trimEnd()), dallasScreenRows.slice(-10));
});

// The names in the page's accessibility tree, as a screen reader gets them.
async function accessibleNames(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  return nodes.filter((node) => !node.ignored).map((node) => node.name?.value ?? "");
}

test("screen readers, with no mode: each prompt and line told once, politely; the chart's rows in the tree", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await toChart(sharedPage(page));
  await page.waitForFunction((row) => document.getElementById("screen-log").textContent.includes(row), dallasScreenRows.at(-1).trim());
  const log = await page.evaluate(() => {
    const region = document.getElementById("screen-log");
    return {
      role: region.getAttribute("role"),
      live: region.getAttribute("aria-live"),
      lines: Array.from(region.children, (line) => line.textContent),
    };
  });
  assert.equal(log.role, "log");
  assert.equal(log.live, "polite");
  const once = (text) => assert.equal(log.lines.filter((line) => line === text).length, 1, `${JSON.stringify(text)} once in:\n${log.lines.join("\n")}`);
  once("This program calculates the aiming angles from any point in");
  once(introductionEnd);
  once("Location name:");
  once("Magnetic Deviation?");
  once("Latitude: ?");
  for (const row of dallasScreenRows) once(row.trim());
  once(closingQuestion.trim());
  // The tree's names run blanks together.
  const spaced = (text) => text.trim().replace(/\s+/g, " ");
  const names = (await accessibleNames(page)).map(spaced);
  for (const row of [introductionEnd, ...dallasScreenRows].map(spaced))
    assert.ok(names.some((name) => name.includes(row)), `the accessibility tree lacks ${JSON.stringify(row)}`);
});

test("the chart as a table, row by row from the lines the program wrote", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await toChart(sharedPage(page));
  await page.waitForSelector("#chart-section:not([hidden])");
  const table = await page.evaluate(() => {
    const element = document.getElementById("chart-table");
    return {
      caption: element.caption.textContent,
      rows: Array.from(element.tBodies[0].rows, (row) => ({
        cells: Array.from(row.cells, (cell) => cell.textContent),
        visible: row.classList.contains("visible"),
      })),
    };
  });
  assert.equal(table.caption, "Satellite Aiming Chart for Dallas. Latitude: 32.00 Longitude: 97.00");
  assert.equal(table.rows.length, dallasScreenRows.length);
  dallasScreenRows.forEach((line, index) => {
    const visible = !line.includes("Not Visible");
    const expected = visible
      ? [line.slice(0, 16).trimEnd(), ...line.slice(16).trim().split(/ +/)]
      : [line.slice(0, 16).trimEnd(), line.slice(16).trim().split(/ +/)[0], "not visible"];
    assert.deepEqual(table.rows[index], { cells: expected, visible }, line);
  });
  const visibleRows = dallasScreenRows.filter((line) => !line.includes("Not Visible")).length;
  assert.equal(table.rows.filter((row) => row.visible).length, visibleRows, "the golden chart's visible rows");
});

test("axe-core finds no violation: at the introduction, during a reply, with the chart, at the end", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  const axe = join(siteDir, "..", "web", "node_modules", "axe-core", "axe.min.js");
  const check = async (when) => {
    await page.addScriptTag({ path: process.env.AXE_CORE ?? axe });
    const violations = await page.evaluate(async () =>
      (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
    );
    assert.deepEqual(violations, [], when);
  };
  await settledRows(page, introductionEnd);
  await check("the introduction");
  await page.keyboard.type("y");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Dal");
  await settledRows(page, "Location name: Dal");
  await check("a reply");
  await page.keyboard.type("las\r9\rd32\r97\rs");
  await settledRows(page, closingQuestion);
  await check("the chart");
  await page.keyboard.press(" ");
  await page.waitForSelector("#ended:not([hidden])");
  await check("the end");
});

test("number prompts ask for digits (inputmode), the others for text", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  const mode = () => page.evaluate(() => document.querySelector(".xterm-helper-textarea").inputMode);
  await settledRows(page, introductionEnd);
  for (const [keys, shows, wanted] of [
    ["y\r", "Location name: ", "text"],
    ["Dallas\r", "Magnetic Deviation? ", "decimal"],
    ["9\r", "(D)=Decimal", "text"],
    ["m", "Latitude Degrees :? ", "decimal"],
    ["32\r", "Minutes :? ", "decimal"],
  ]) {
    await page.keyboard.type(keys);
    await settledRows(page, shows);
    await page.waitForFunction((wanted) => document.querySelector(".xterm-helper-textarea").inputMode === wanted, wanted, { timeout: 2000 }).catch(() => {});
    assert.equal(await mode(), wanted, shows);
  }
});

test("a phone held sideways, 844x390: 15 rows or more and the key bar in view, 44x44 keys", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, phone(844, 390));
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  const fit = await page.evaluate(() => ({
    rows: window.tavirPage.terminal.rows,
    screen: document.querySelector(".xterm-screen").getBoundingClientRect().toJSON(),
    keys: document.getElementById("keys").getBoundingClientRect().toJSON(),
    scrolled: window.scrollY,
    smallest: Math.min(...Array.from(document.querySelectorAll("#keys button"), (b) => Math.min(b.offsetWidth, b.offsetHeight))),
  }));
  assert.ok(fit.rows >= 15, `${fit.rows} rows`);
  assert.equal(fit.scrolled, 0);
  assert.ok(fit.screen.top >= 0 && fit.keys.bottom <= 390, `screen from ${fit.screen.top}, keys to ${fit.keys.bottom} of 390 px`);
  assert.ok(fit.smallest >= 44, `a key of ${fit.smallest} px`);
  const names = await page.evaluate(() => Array.from(document.querySelectorAll("#keys button"), (b) => b.textContent.trim()));
  for (const name of ["Y", "N", "D", "M", "S", "P", "Space", "Enter", "Backspace", "Esc", "Tab", "-", ".", "←", "→", "↑", "↓", "Home", "End", "Delete", "Insert", "Ctrl-T", "Ctrl-C"])
    assert.ok(names.includes(name), `the key bar lacks ${name}`);
});

test("with a soft keyboard's height (844x200), the cursor's row and the key bar stay in view", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, phone(844, 390));
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  await page.keyboard.type("y\r");
  await settledRows(page, "Location name: ");
  await page.setViewportSize({ width: 844, height: 200 });
  await page.waitForTimeout(300);
  await page.keyboard.type("Dal");
  await settledRows(page, "Location name: Dal");
  await page.waitForTimeout(200);
  const view = await page.evaluate(() => {
    const box = document.querySelector(".xterm-screen").getBoundingClientRect();
    const terminal = window.tavirPage.terminal;
    const cell = box.height / terminal.rows;
    return {
      rows: terminal.rows,
      cursorTop: box.top + terminal.buffer.active.cursorY * cell,
      cell,
      keysBottom: document.getElementById("keys").getBoundingClientRect().bottom,
      height: window.innerHeight,
    };
  });
  assert.ok(view.rows >= 15, `${view.rows} rows`);
  assert.ok(view.cursorTop >= 0 && view.cursorTop + view.cell <= view.height, `the cursor's row at ${view.cursorTop} px of ${view.height}`);
  assert.ok(view.keysBottom <= view.height + 1, `the key bar ends at ${view.keysBottom} px of ${view.height}`);
});

test("a phone held upright, 390x844: the chart's table fits the width, the visible satellites marked", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, phone(390, 844));
  t.after(() => context.close());
  await toChart(sharedPage(page));
  await page.waitForSelector("#chart-section:not([hidden])");
  const fit = await page.evaluate(() => {
    const table = document.getElementById("chart-table");
    const visible = table.querySelector("tr.visible");
    const plain = table.querySelector("tbody tr:not(.visible)");
    return {
      right: table.getBoundingClientRect().right,
      width: document.documentElement.clientWidth,
      rows: table.tBodies[0].rows.length,
      marked: getComputedStyle(visible).backgroundColor !== getComputedStyle(plain).backgroundColor,
    };
  });
  assert.ok(fit.right <= fit.width, `the table reaches ${fit.right} px of ${fit.width}`);
  assert.equal(fit.rows, dallasScreenRows.length);
  assert.ok(fit.marked, "the visible satellites stand out");
});

// The Linux build's standard output for `input`, as lines without their
// line ends.
function linuxOutputLines(input) {
  const run = spawnSync(binary, [], { input, encoding: "latin1" });
  assert.equal(run.status, 0);
  return run.stdout.split("\r\n").map((line) => line.trimEnd());
}

test("Copy the chart copies the last chart, title to last satellite, as the program wrote it", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, {
    permissions: ["clipboard-read", "clipboard-write"],
  });
  t.after(() => context.close());
  await toChart(sharedPage(page));
  // A second chart, for another place: the last one is copied.
  await page.keyboard.type("x");
  await settledRows(page, "Location name: ");
  await page.keyboard.type("Austin\r8\rd30.3\r97.7\rs");
  await settledRows(page, "Satellite Aiming Chart for Austin");
  await settledRows(page, closingQuestion);
  await page.click('button:text-is("Copy the chart")');
  await page.waitForFunction(() => document.getElementById("notice").textContent.includes("copied"));
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  const lines = linuxOutputLines("y\r\nDallas\r9\rd32\r97\rsxAustin\r8\rd30.3\r97.7\rs ");
  const start = lines.findLastIndex((line) => line.trimStart().startsWith("Satellite Aiming Chart for Austin"));
  const end = lines.indexOf(closingQuestion, start);
  assert.ok(start > 0 && end - start > 30, "the Linux build wrote the chart");
  assert.equal(copied, `${lines.slice(start, end).join("\n")}\n`);
});

// What has the focus, and whether it shows: the screen's frame or the
// control's own outline.
function focusShown(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element.classList.contains("xterm-helper-textarea")) {
      const frame = getComputedStyle(document.getElementById("screen-frame"));
      return { name: "screen", shown: frame.outlineStyle !== "none" && frame.outlineColor !== "rgba(0, 0, 0, 0)" };
    }
    const style = getComputedStyle(element);
    const name = element.tagName === "BUTTON" ? element.textContent.trim() : `${element.tagName.toLowerCase()}#${element.id}`;
    return { name, shown: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 };
  });
}

test("every control is reached with Tab, with a visible focus", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  const controls = await page.evaluate(() =>
    Array.from(document.querySelectorAll("#controls :is(button, input, select, textarea, a[href])"), (element) => element)
      .filter((element) => !element.disabled && element.getClientRects().length > 0)
      .map((element) =>
      element.tagName === "BUTTON" ? element.textContent.trim() : `${element.tagName.toLowerCase()}#${element.id}`,
    ),
  );
  const reached = [];
  for (let i = 0; i < controls.length; i++) {
    await page.keyboard.press("Tab");
    const focus = await focusShown(page);
    assert.ok(focus.shown, `the focus on ${focus.name} shows`);
    reached.push(focus.name);
  }
  assert.deepEqual(reached, controls);
  // And back to the screen, which shows it has the keys.
  for (let i = 0; i < controls.length; i++) await page.keyboard.press("Shift+Tab");
  assert.deepEqual(await focusShown(page), { name: "screen", shown: true });
});

test("a click beside the controls gives the keys to the screen", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  for (const beside of ["#page-head h1", ".about", "#controls"]) {
    await page.keyboard.press("Tab");
    assert.notEqual((await focusShown(page)).name, "screen");
    const box = await page.locator(beside).boundingBox();
    await page.mouse.click(box.x + box.width - 2, box.y + box.height - 2);
    assert.equal((await focusShown(page)).name, "screen", `after a click on ${beside}`);
  }
  await page.keyboard.type("y");
  await settledRows(page, "Continue (Y/n)? y");
});

test("an on-page key leaves the focus where it was: mouse, Enter, Space and touch", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, { hasTouch: true });
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  // A click on a key: the screen keeps the focus.
  await page.click('button:text-is("Y")');
  assert.equal((await focusShown(page)).name, "screen");
  await settledRows(page, "Continue (Y/n)? y");
  await page.keyboard.press("Backspace");
  // Enter and Space on a key: the key keeps the focus.
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  assert.equal((await focusShown(page)).name, "Y");
  await settledRows(page, "Continue (Y/n)? y");
  for (let i = 0; i < 7; i++) await page.keyboard.press("Tab");
  assert.equal((await focusShown(page)).name, "Enter");
  await page.keyboard.press(" ");
  await settledRows(page, "Location name: ");
  assert.equal((await focusShown(page)).name, "Enter");
  // A tap with nothing focused leaves nothing focused: no text field, so no
  // soft keyboard.
  await page.evaluate(() => document.activeElement.blur());
  await page.tap('button:text-is("D")');
  await settledRows(page, "Location name: d");
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
  await page.evaluate(() => window.tavirPage.terminal.focus());
  await page.tap('button:text-is("M")');
  await settledRows(page, "Location name: dm");
  assert.equal((await focusShown(page)).name, "screen");
});

test("the bell flashes the screen", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await settledRows(page, introductionEnd);
  await page.keyboard.type("y");
  await page.keyboard.press("Enter");
  await settledRows(page, "Location name: ");
  await page.evaluate(() => {
    window.flashes = [];
    const frame = document.getElementById("screen-frame");
    new MutationObserver(() => window.flashes.push(frame.classList.contains("bell"))).observe(frame, {
      attributes: true,
      attributeFilter: ["class"],
    });
  });
  await page.keyboard.press("ArrowUp");
  await page.waitForFunction(() => window.flashes.length >= 2, null, { timeout: 2000 });
  assert.deepEqual(await page.evaluate(() => window.flashes), [true, false], "on, then off again");
  assert.equal(await page.evaluate(() => window.tavirPage.bells), 1);
});

test("the end says that tavir has ended and offers to start again", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  // After a break (whose notice drops the keys typed before it), and after
  // "n" to the first question.
  for (const steps of [
    [{ text: "y" }, { key: "Enter" }, { text: "a" }, { key: "Control+c" }, { shows: "Press any key" }, { pause: 300 }, { text: "x" }],
    [{ text: "n" }, { key: "Enter" }],
  ]) {
    await settledRows(page, introductionEnd);
    for (const step of steps) {
      if (step.shows) await settledRows(page, step.shows);
      else await typeInPage(page, step);
    }
    await page.waitForSelector("#ended:not([hidden])");
    assert.equal(await page.textContent("#ended-text"), "tavir has ended.");
    assert.doesNotMatch(await page.textContent("body"), /exit status/);
    assert.equal((await focusShown(page)).name, "Start again");
    assert.equal(await page.evaluate(() => window.tavirPage.runs.at(-1)), 0);
    await page.keyboard.press("Enter");
  }
});

test("the terminal answers the cursor position report with the screen's row, not the scrollback's", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  await toChart(sharedPage(page));
  await page.keyboard.press(" ");
  await page.waitForSelector("#ended:not([hidden])");
  const report = await page.evaluate(
    (question) =>
      new Promise((resolve) => {
        const terminal = window.tavirPage.terminal;
        const typed = window.tavirPage.typedCount();
        const listener = terminal.onData((answer) => {
          listener.dispose();
          const buffer = terminal.buffer.active;
          // The answer reaches the program's keys, as a terminal's does.
          setTimeout(() =>
            resolve({
              answer,
              typed: window.tavirPage.typedCount() - typed,
              row: buffer.cursorY + 1,
              column: buffer.cursorX + 1,
              scrollback: buffer.baseY,
              closing: window.tavirPage.screenRows().findIndex((line) => line.startsWith(question)) + 1,
            }),
          );
        });
        terminal.write("\x1b[6n");
      }),
    closingQuestion,
  );
  assert.ok(report.scrollback > 0, "the scrollback holds lines");
  assert.equal(report.answer, `\x1b[${report.row};${report.column}R`);
  assert.equal(report.typed, report.answer.length);
  assert.ok(report.row >= report.closing && report.row <= 39, `row ${report.row}, the question on ${report.closing}`);
});

// The rows that hold something, top to bottom.
const written = (rows) => rows.map((row) => row.trimEnd()).filter((row) => row !== "");

// A terminal may move rows into or out of its history on a resize, and the
// program follows what it did: the page (xterm.js pulls history rows down
// on a grow) and tmux (which does not) may place the rows apart, but both
// show the same lines in the same order, and the page's history holds each
// line once.
test("the screen follows the page's height during a reply: the Linux build's lines, each once in the scrollback", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin);
  t.after(() => context.close());
  const terminal = new LinuxTerminal(binary, 39);
  t.after(() => terminal.close());
  const both = async (text, key) => {
    if (text) {
      terminal.sendText(text);
      await page.keyboard.type(text);
    } else {
      terminal.sendKey(key);
      await page.keyboard.press(key);
    }
  };
  const once = async (when) => {
    const lines = await page.evaluate(() => window.tavirPage.allLines());
    for (const line of ["                     Satellite Aiming Chart", "Continue (Y/n)? y"])
      assert.equal(lines.filter((shown) => shown === line).length, 1, `${JSON.stringify(line)} once, ${when}`);
    assert.equal(lines.filter((shown) => shown.startsWith("Location name: ")).length, 1, `the reply once, ${when}`);
  };
  await settledRows(page, introductionEnd);
  await both("y");
  await both(null, "Enter");
  await both("Dal");
  // Lower than the chart's rows at 15 px, twice, then tall enough again.
  for (const height of [500, 400, 700]) {
    const rows = await page.evaluate(() => window.tavirPage.terminal.rows);
    await page.setViewportSize({ width: 1280, height });
    await page.waitForFunction((before) => window.tavirPage.terminal.rows !== before, rows);
    const now = await page.evaluate(() => window.tavirPage.terminal.rows);
    assert.ok(now >= 15, `${now} rows`);
    terminal.resize(now);
    const expected = written(await terminal.settledScreen("Location name: Dal"));
    assert.deepEqual(written(await settledRows(page, "Location name: Dal")), expected, `the screen at ${height} px, ${now} rows`);
    await once(`at ${height} px`);
  }
  await both("las");
  await both(null, "Enter");
  const expected = written(await terminal.settledScreen("Magnetic Deviation?"));
  assert.deepEqual(written(await settledRows(page, "Magnetic Deviation?")), expected);
  await once("after the reply");
});

test("a touch swipe scrolls the scrollback and never reaches the program", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, phone(844, 390, 1));
  t.after(() => context.close());
  await toChart(sharedPage(page));
  const typed = await page.evaluate(() => window.tavirPage.typedCount());
  const box = await page.locator(".xterm-screen").boundingBox();
  const cdp = await context.newCDPSession(page);
  const x = box.x + box.width / 2;
  const point = (y) => [{ x, y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(box.y + 20) });
  for (let y = box.y + 20; y <= box.y + 200; y += 20)
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(y) });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.waitForTimeout(300);
  const view = await page.evaluate(() => {
    const buffer = window.tavirPage.terminal.buffer.active;
    return { top: buffer.viewportY, base: buffer.baseY };
  });
  assert.ok(view.top < view.base, `the view at line ${view.top} of ${view.base}`);
  assert.equal(await page.evaluate(() => window.tavirPage.typedCount()), typed, "no key typed");
  assert.ok((await screenRows(page)).includes(closingQuestion.padEnd(80)), "the chart is still shown");
  assert.deepEqual(await page.evaluate(() => window.tavirPage.runs), []);
});

// Chromium's zoom, as the page sees it: the window's outer size stays in
// screen pixels while the inner one shrinks. A 1280x800 window at 200% is a
// 640x400 view of 2 device pixels a CSS pixel, its outer size 1280x800 (the
// headless browser has no zoom of its own to set).
test("at 200% zoom the screen's text is twice its size, and the screen scrolls sideways", async (t) => {
  const measure = async (options, outer) => {
    const context = await session.browser.newContext(options);
    t.after(() => context.close());
    if (outer)
      await context.addInitScript(([width, height]) => {
        Object.defineProperty(window, "outerWidth", { get: () => width });
        Object.defineProperty(window, "outerHeight", { get: () => height });
      }, outer);
    const page = await context.newPage();
    await page.goto(`${session.origin}/`);
    await settledRows(page, introductionEnd);
    return page.evaluate(() => {
      const box = document.querySelector(".xterm-screen").getBoundingClientRect();
      const frame = document.getElementById("screen-frame");
      return {
        cell: box.height / window.tavirPage.terminal.rows,
        rows: window.tavirPage.terminal.rows,
        scrolls: frame.scrollWidth > frame.clientWidth,
        ratio: window.devicePixelRatio,
      };
    });
  };
  const plain = await measure({ viewport: { width: 1280, height: 800 } }, [1280, 800]);
  const zoomed = await measure({ viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }, [1280, 800]);
  const grown = (zoomed.cell * zoomed.ratio) / (plain.cell * plain.ratio);
  assert.ok(grown >= 1.9 && grown <= 2.1, `cells ${plain.cell} px at 100%, ${zoomed.cell} CSS px at 200%: ${grown} times`);
  assert.ok(zoomed.scrolls, "the screen scrolls sideways");
  assert.ok(zoomed.rows >= 15, `${zoomed.rows} rows`);
});

// The context menu is the browser's own and can't be opened headless: a
// right click over the selection puts it, selected, in the widget's text
// field under the pointer, which is what the menu's Copy copies; the copy
// command stands in for the menu item.
test("the context menu's Copy: a right click over a selection readies it, and types nothing", async (t) => {
  const { context, page } = await openPage(session.browser, session.origin, {
    permissions: ["clipboard-read", "clipboard-write"],
  });
  t.after(() => context.close());
  await toChart(sharedPage(page));
  const typed = await page.evaluate(() => window.tavirPage.typedCount());
  const box = await page.locator(".xterm-screen").boundingBox();
  const cell = { width: box.width / 80, height: box.height / 39 };
  const at = (row, column) => ({ x: box.x + (column - 0.5) * cell.width, y: box.y + (row - 0.5) * cell.height });
  const from = at(8, 1);
  const to = at(9, 40);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  const selection = await page.evaluate(() => window.tavirPage.terminal.getSelection());
  assert.ok(selection.includes("ECS"), selection);
  const middle = at(8, 10);
  await page.mouse.click(middle.x, middle.y, { button: "right" });
  const field = await page.evaluate(() => {
    const area = document.activeElement;
    return { focused: area.classList.contains("xterm-helper-textarea"), value: area.value, start: area.selectionStart, end: area.selectionEnd };
  });
  assert.deepEqual(field, { focused: true, value: selection, start: 0, end: selection.length });
  await page.evaluate(() => document.execCommand("copy"));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), selection);
  assert.equal(await page.evaluate(() => window.tavirPage.typedCount()), typed, "no key typed");
  assert.deepEqual(await page.evaluate(() => window.tavirPage.runs), []);
});
