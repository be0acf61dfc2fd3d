// The page's tests that run in every browser (Chromium through playwright,
// Firefox through WebDriver BiDi): the screen against the Linux build, the
// scrollback, the wheel, copy, paste and Tab. Each case gets a page with
// the calls of browser.mjs's sharedPage and opens the site itself.
import assert from "node:assert/strict";

import { closingQuestion, dallasScreenRows } from "./golden_session.mjs";
import { LinuxTerminal } from "./linux_terminal.mjs";
import { introductionEnd, screenRows, settledRows } from "./page_screen.mjs";

export const chartTitle = "              Satellite Aiming Chart for Dallas";

export async function openSite(page, origin) {
  await page.goto(`${origin}/`);
  await settledRows(page, introductionEnd);
}

// The Dallas session: the location's keys, then S for the screen.
export const dallasSteps = [
  { check: "introduction", shows: introductionEnd },
  { text: "y" },
  { key: "Enter" },
  { text: "Dal" },
  { check: "a reply being typed", shows: "Location name: Dal" },
  { text: "las" },
  { key: "Enter" },
  { text: "9" },
  { key: "Enter" },
  { text: "d" },
  { text: "32" },
  { key: "Enter" },
  { text: "97" },
  { key: "Enter" },
  { text: "s" },
  { check: "the finished chart", shows: closingQuestion },
];

async function step(page, { text, key }) {
  if (text !== undefined) await page.type(text);
  if (key !== undefined) await page.press(key);
}

export async function toChart(page) {
  for (const entry of dallasSteps) {
    if (entry.check) await settledRows(page, entry.shows);
    else await step(page, entry);
  }
}

const typedCount = (page) => page.evaluate(() => window.tavirPage.typedCount());

// The middle of a cell of the screen, rows and columns from 1, in the
// page's coordinates.
async function cellPoint(page, row, column) {
  return page.evaluate(
    ([row, column]) => {
      const box = document.querySelector(".xterm-screen").getBoundingClientRect();
      const terminal = window.tavirPage.terminal;
      const width = box.width / terminal.cols;
      const height = box.height / terminal.rows;
      return { x: box.left + (column - 0.5) * width, y: box.top + (row - 0.5) * height };
    },
    [row, column],
  );
}

// The clipboard, through the browser's own paste into a text field of the
// test's own, and back through its own copy. The field stays in view, so
// that focusing it scrolls nothing.
async function readClipboard(page) {
  await page.evaluate(() => {
    const field = document.createElement("textarea");
    field.id = "test-clipboard";
    field.style.cssText = "position: fixed; top: 0; left: 0";
    document.body.append(field);
    field.focus();
  });
  await page.press("Control+v");
  await page.waitForTimeout(200);
  return page.evaluate(() => {
    const field = document.getElementById("test-clipboard");
    field.remove();
    return field.value;
  });
}
async function writeClipboard(page, text) {
  await page.evaluate((text) => {
    const field = document.createElement("textarea");
    field.id = "test-clipboard";
    field.style.cssText = "position: fixed; top: 0; left: 0";
    field.value = text;
    document.body.append(field);
    field.focus();
    field.select();
  }, text);
  await page.press("Control+c");
  await page.evaluate(() => {
    document.getElementById("test-clipboard").remove();
    window.tavirPage.terminal.focus();
  });
}

// What has the focus: the screen's text area, a button by its text, or
// the element's tag.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return "body";
    if (element.classList.contains("xterm-helper-textarea")) return "screen";
    if (element.tagName === "BUTTON") return `button ${element.textContent.trim()}`;
    return element.tagName.toLowerCase();
  });
}

export const browserCases = [
  {
    name: "screen: in 1280x800 the whole Dallas chart is on the screen, cell for cell the Linux build's",
    async run(page, { origin, binary }) {
      await page.goto(`${origin}/`);
      await page.waitForFunction(() => window.tavirPage?.screenRows().some((row) => row.trim() !== ""));
      const fit = await page.evaluate(() => {
        const box = document.querySelector(".xterm-screen").getBoundingClientRect();
        const rows = window.tavirPage.terminal.rows;
        return { rows, cell: box.height / rows, top: box.top, bottom: box.bottom, view: window.innerHeight };
      });
      // The heading's six lines, the rows, the closing question, and the bottom row.
      assert.equal(fit.rows, 6 + dallasScreenRows.length + 2);
      assert.ok(fit.cell >= 15, `cells ${fit.cell} px high`);
      assert.ok(fit.top >= 0 && fit.bottom <= fit.view, `the screen spans ${fit.top}..${fit.bottom} of ${fit.view} px`);
      const terminal = new LinuxTerminal(binary, fit.rows);
      try {
        for (const entry of dallasSteps) {
          if (!entry.check) {
            if (entry.text !== undefined) terminal.sendText(entry.text);
            else terminal.sendKey(entry.key);
            await step(page, entry);
            continue;
          }
          const expected = await terminal.settledScreen(entry.shows);
          assert.deepEqual(await settledRows(page, entry.shows), expected, `the screen at ${entry.check}`);
        }
      } finally {
        terminal.close();
      }
      const rows = await screenRows(page);
      assert.equal(rows[0].trimEnd(), chartTitle);
      assert.deepEqual(
        rows.slice(6, 6 + dallasScreenRows.length).map((row) => row.trimEnd()),
        dallasScreenRows,
      );
    },
  },
  {
    name: "scrollback: what scrolled off and what was cleared stays, through Start again",
    async run(page, { origin }) {
      await openSite(page, origin);
      await toChart(page);
      let lines = await page.evaluate(() => window.tavirPage.allLines());
      const introduction = lines.indexOf("  This program calculates the aiming angles from any point in");
      const title = lines.indexOf(chartTitle);
      assert.ok(introduction >= 0 && introduction < title, "the introduction stays above the chart");
      assert.ok(lines.indexOf("Location name: Dallas") > introduction, "and the dialogue's replies with it");
      await page.press(" ");
      await page.waitForFunction(() => !document.getElementById("ended").hidden);
      // The end's button has the focus.
      await page.press("Enter");
      await settledRows(page, introductionEnd);
      lines = await page.evaluate(() => window.tavirPage.allLines());
      assert.equal(lines.filter((line) => line === chartTitle).length, 1, "the first run's chart, once");
      assert.ok(lines.indexOf(closingQuestion) < lines.lastIndexOf(introductionEnd), "before the second run");
    },
  },
  {
    name: "scrollback: more than 1,000 lines are kept",
    async run(page, { origin }) {
      await openSite(page, origin);
      // Twenty-six charts typed ahead, each with its dialogue: over 1,100
      // lines after the introduction.
      await page.type(`y\r${"Dallas\r9\rd32\r97\rsx".repeat(26)}`);
      await page.waitForFunction(
        (title) => window.tavirPage.allLines().filter((line) => line === title).length === 26,
        chartTitle,
        120000,
      );
      const lines = await page.evaluate(() => window.tavirPage.allLines());
      const first = lines.indexOf("  This program calculates the aiming angles from any point in");
      assert.ok(lines.length - first > 1000, `${lines.length - first} lines from the introduction on`);
      assert.ok(first >= 0, "the introduction is still there");
    },
  },
  {
    name: "wheel: it scrolls the scrollback and never reaches the program",
    async run(page, { origin }) {
      await openSite(page, origin);
      await toChart(page);
      const typed = await typedCount(page);
      const middle = await cellPoint(page, 20, 40);
      for (let notch = 0; notch < 3; notch++) await page.wheel(middle.x, middle.y, -100);
      await page.waitForTimeout(300);
      const scrolled = await page.evaluate(() => {
        const buffer = window.tavirPage.terminal.buffer.active;
        return { top: buffer.viewportY, base: buffer.baseY };
      });
      assert.ok(scrolled.top < scrolled.base, `the view at line ${scrolled.top} of ${scrolled.base}`);
      for (let notch = 0; notch < 6; notch++) await page.wheel(middle.x, middle.y, 100);
      await page.waitForTimeout(300);
      const view = await page.evaluate(() => {
        const buffer = window.tavirPage.terminal.buffer.active;
        return { top: buffer.viewportY, base: buffer.baseY };
      });
      assert.equal(view.top, view.base, "back at the screen");
      assert.equal(await typedCount(page), typed, "no key typed");
      assert.ok((await screenRows(page)).includes(closingQuestion.padEnd(80)), "the chart is still shown");
      assert.deepEqual(await page.evaluate(() => window.tavirPage.runs), []);
    },
  },
  {
    name: "copy: with a selection, Ctrl-C, Ctrl-Insert and Ctrl-Shift-C copy it and type nothing",
    async run(page, { origin }) {
      await openSite(page, origin);
      await toChart(page);
      const typed = await typedCount(page);
      for (const [index, chord] of ["Control+c", "Control+Insert", "Control+Shift+C"].entries()) {
        await writeClipboard(page, "nothing yet");
        const from = await cellPoint(page, 8 + index, 1);
        const to = await cellPoint(page, 9 + index, 30);
        await page.drag(from, to);
        const selection = await page.evaluate(() => window.tavirPage.terminal.getSelection());
        assert.ok(selection.includes("\n"), `${chord}: two rows selected: ${JSON.stringify(selection)}`);
        await page.press(chord);
        assert.equal(await readClipboard(page), selection, `${chord} copies the selection`);
        assert.equal(await typedCount(page), typed, `${chord} types nothing`);
        await page.evaluate(() => window.tavirPage.terminal.focus());
      }
      assert.ok((await screenRows(page)).includes(closingQuestion.padEnd(80)), "the chart is still shown");
      assert.deepEqual(await page.evaluate(() => window.tavirPage.runs), []);
    },
  },
  {
    name: "copy: without a selection, Ctrl-C is the break",
    async run(page, { origin }) {
      await openSite(page, origin);
      await page.type("y");
      await page.press("Enter");
      await page.type("abc");
      await page.press("Control+c");
      const rows = await settledRows(page, "Press any key to return to system");
      assert.ok(rows.some((row) => row.trimEnd() === "Location name: abc*Break*"), rows.join("\n"));
    },
  },
  {
    name: "paste: Ctrl-V, Ctrl-Shift-V and Shift-Insert type the text; a line end is Enter, € the unknown key",
    async run(page, { origin }) {
      for (const chord of ["Control+v", "Control+Shift+V", "Shift+Insert"]) {
        await openSite(page, origin);
        await page.type("y");
        await page.press("Enter");
        await settledRows(page, "Location name: ");
        await writeClipboard(page, "Dal€las\n9\n");
        const bells = await page.evaluate(() => window.tavirPage.bells);
        await page.press(chord);
        const rows = await settledRows(page, "(D)=Decimal");
        assert.ok(rows.some((row) => row.trimEnd() === "Location name: Dallas"), `${chord}:\n${rows.join("\n")}`);
        assert.ok(rows.some((row) => row.trimEnd() === "Magnetic Deviation? 9"), `${chord}:\n${rows.join("\n")}`);
        assert.equal(await page.evaluate(() => window.tavirPage.bells), bells + 1, `${chord}: one unknown key`);
      }
    },
  },
  {
    name: "Tab and Shift-Tab move the focus out of the screen and back, typing nothing",
    async run(page, { origin }) {
      await openSite(page, origin);
      assert.equal(await focused(page), "screen");
      const typed = await typedCount(page);
      await page.press("Tab");
      assert.equal(await focused(page), "button Y");
      await page.press("Shift+Tab");
      assert.equal(await focused(page), "screen");
      await page.press("Shift+Tab");
      assert.notEqual(await focused(page), "screen", "Shift-Tab leaves the screen backwards too");
      assert.equal(await typedCount(page), typed);
      const rows = await screenRows(page);
      assert.ok(rows.some((row) => row.trimEnd() === introductionEnd), "the question still unanswered");
    },
  },
];
