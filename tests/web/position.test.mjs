// The page's place in Debian's chromium, the position set by the test:
// "Chart for here" against the Linux build typed with the same replies, the
// buttons that type only when the screen asks, the lines for a refused,
// late or missing position and an expired model, hostile links, and a
// chart's link opened again.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";

import { binary, browserForThisFile } from "./browser.mjs";
import { closingQuestion, dallasScreenRows } from "./golden_session.mjs";
import { LinuxTerminal } from "./linux_terminal.mjs";
import { introductionEnd, screenRows, settledRows as shownAndSettled } from "./page_screen.mjs";
import { decimalYear } from "../../web/magnetic_model.mjs";

const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), "..", "..", "web", "package.json"));
const { calculateMagneticField } = require("magvar");

const closing = closingQuestion;
// The first row of the golden chart whose satellite Dallas sees.
const dallasVisibleRow = dallasScreenRows.find((row) => !row.includes("Not Visible"));
const session = browserForThisFile();

// The page's screen once it shows `text` and is the same 150 ms later.
function settledRows(page, text) {
  return shownAndSettled(page, text, 150);
}

// A fresh page at `hash` once it shows `shows`, every request it makes
// recorded; `prepare` runs before the page loads (a stand-in position
// service, a fixed clock).
async function openAt(hash = "", { contextOptions = {}, prepare, shows = introductionEnd } = {}) {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 900 }, ...contextOptions });
  const page = await context.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  if (prepare) await prepare(context, page);
  await page.goto(`${session.origin}/${hash}`);
  await settledRows(page, shows);
  return { context, page, requests };
}

// The Linux build's screen after the same replies, typed in a terminal of
// the page's rows.
async function linuxChart(replies, rows) {
  const terminal = new LinuxTerminal(binary, rows);
  try {
    await terminal.settledScreen(introductionEnd);
    terminal.sendText("y");
    terminal.sendKey("Enter");
    for (const [reply, lead] of [[replies.name, ""], [replies.deviation, ""], [replies.latitude, "d"], [replies.longitude, ""]]) {
      if (lead) terminal.sendText(lead);
      if (reply !== "") terminal.sendText(reply);
      terminal.sendKey("Enter");
    }
    terminal.sendText("s");
    return await terminal.settledScreen(closing);
  } finally {
    terminal.close();
  }
}

function todaysDeviation(latitude, longitude) {
  return calculateMagneticField(decimalYear(new Date()), latitude, longitude, 0).declination;
}

const places = [
  { name: "Dallas", latitude: 32.7767, longitude: -96.797, shown: { latitude: "32.7767", longitude: "96.7970" } },
  { name: "Berlin", latitude: 52.52, longitude: 13.405, shown: { latitude: "52.5200", longitude: "346.5950" } },
  { name: "Sydney", latitude: -33.8688, longitude: 151.2093, shown: { latitude: "-33.8688", longitude: "208.7907" }, south: true },
];

test("\"Use my location\" and \"Chart for here\": the Linux build's screen for the same replies, cell for cell", async (t) => {
  for (const place of places) {
    await t.test(place.name, async () => {
      const { context, page, requests } = await openAt("", {
        contextOptions: {
          geolocation: { latitude: place.latitude, longitude: place.longitude, accuracy: 25 },
          permissions: ["geolocation"],
        },
      });
      try {
        await page.click("#locate");
        await page.waitForFunction(() => document.getElementById("position-line").textContent.startsWith("Position:"));
        assert.equal(
          await page.textContent("#position-line"),
          `Position: latitude ${place.shown.latitude} (north positive), longitude ${place.shown.longitude} (west, 0 to 360), within about 25 m.`,
        );
        const deviation = await page.inputValue("#place-deviation");
        assert.match(deviation, /^-?\d+\.\d\d$/);
        const expected = todaysDeviation(place.latitude, place.longitude);
        assert.ok(Math.abs(Number(deviation) - expected) <= 0.05, `${deviation} against magvar's ${expected}`);
        const side = Number(deviation) < 0 ? `${deviation.slice(1)}° west` : `${deviation}° east`;
        assert.match(await page.textContent("#deviation-line"), new RegExp(`^Magnetic deviation ${side} \\(WMM2025, `));
        assert.equal(await page.isVisible("#south-line"), Boolean(place.south));
        await page.fill("#place-name", place.name);
        await page.click("#chart-here");
        const shown = await settledRows(page, closing);
        const replies = { name: place.name, deviation, ...place.shown };
        assert.deepEqual(shown, await linuxChart(replies, shown.length), `the chart for ${JSON.stringify(replies)}`);
        // The position went nowhere: every request is for one of the page's files.
        for (const url of requests) {
          assert.equal(new URL(url).origin, session.origin, url);
          assert.ok(!url.includes(place.shown.latitude) && !url.includes(String(place.latitude)), url);
        }
      } finally {
        await context.close();
      }
    });
  }
});

// A position service that answers with an error of the given code.
const failingPosition = (code) => (context) =>
  context.addInitScript((errorCode) => {
    navigator.geolocation.getCurrentPosition = (success, failure) =>
      setTimeout(() => failure({ code: errorCode, PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3, message: "" }), 20);
  }, code);

test("a refused, late or missing position, and an expired model, each give their line and type nothing", async (t) => {
  const cases = [
    { name: "refused (no permission)", line: "#position-line", says: /^The position was refused/ },
    { name: "time-out", prepare: failingPosition(3), line: "#position-line", says: /^The position did not come within 20 seconds/ },
    { name: "unavailable", prepare: failingPosition(2), line: "#position-line", says: /^The position is unavailable on this device/ },
    {
      name: "the model expired (2030-01-02)",
      prepare: (context, page) => page.clock.setFixedTime(new Date("2030-01-02T12:00:00Z")),
      contextOptions: { geolocation: { latitude: 32.7767, longitude: -96.797, accuracy: 25 }, permissions: ["geolocation"] },
      line: "#deviation-line",
      says: /^The magnetic model has expired: WMM2025 holds for 2025 to 2029, and today is 2030-01-02\. No deviation is given/,
    },
    {
      name: "before the model (2024-12-31)",
      prepare: (context, page) => page.clock.setFixedTime(new Date("2024-12-31T12:00:00Z")),
      contextOptions: { geolocation: { latitude: 32.7767, longitude: -96.797, accuracy: 25 }, permissions: ["geolocation"] },
      line: "#deviation-line",
      says: /^Today, 2024-12-31, comes before the magnetic model/,
    },
  ];
  for (const failure of cases) {
    await t.test(failure.name, async () => {
      const { context, page } = await openAt("", failure);
      try {
        const introduction = await screenRows(page);
        await page.click("#locate");
        await page.waitForFunction((selector) => document.querySelector(selector).textContent !== "" && !document.querySelector(selector).textContent.startsWith("Asking"), failure.line);
        assert.match(await page.textContent(failure.line), failure.says);
        assert.equal(await page.inputValue("#place-deviation"), "");
        await page.click("#chart-here");
        assert.match(await page.textContent("#typing-line"), /^Nothing typed: .*The deviation is empty/);
        await page.waitForTimeout(300);
        assert.deepEqual(await screenRows(page), introduction);
      } finally {
        await context.close();
      }
    });
  }
});

test("a typed latitude and longitude get their deviation; a weak field is noted, a useless one gets no number", async (t) => {
  const { context, page } = await openAt();
  t.after(() => context.close());
  const cases = [
    { latitude: "32.7767", longitude: "96.797", says: /^Magnetic deviation \d+\.\d\d° east \(WMM2025, [\d-]+\)\.$/ },
    { latitude: "75", longitude: "95", says: /^Magnetic deviation \d+\.\d\d° (east|west) \(WMM2025, [\d-]+\)\. Caution: the horizontal field here is under 6,000 nT \(\d+ nT\)/ },
    { latitude: "86", longitude: "210", says: /^The horizontal magnetic field here is under 2,000 nT \(\d+ nT\), where a compass is useless: no deviation is given\.$/, none: true },
    { latitude: "1e2", longitude: "96", says: /^The latitude is not a plain decimal number/, none: true },
    { latitude: "91", longitude: "96", says: /^The latitude is outside -90 to 90\./, none: true },
  ];
  for (const { latitude, longitude, says, none } of cases) {
    await page.fill("#place-latitude", latitude);
    await page.fill("#place-longitude", longitude);
    await page.click("#find-deviation");
    assert.match(await page.textContent("#deviation-line"), says, `${latitude} ${longitude}`);
    const deviation = await page.inputValue("#place-deviation");
    if (none) assert.equal(deviation, "", `${latitude} ${longitude}`);
    else {
      const expected = todaysDeviation(Number(latitude), -Number(longitude));
      assert.ok(Math.abs(Number(deviation) - expected) <= 0.05, `${latitude} ${longitude}: ${deviation} against magvar's ${expected}`);
    }
  }
});

// Each button's state: enabled or not, in the order of `buttons`.
const buttons = ["#chart-here", 'button[data-reply="deviation"]', 'button[data-reply="latitude"]', 'button[data-reply="longitude"]', "#copy-link"];
async function enabledButtons(page, expected) {
  await page
    .waitForFunction(
      ([selectors, wanted]) => selectors.every((selector, i) => !document.querySelector(selector).disabled === wanted[i]),
      [buttons, expected],
      { timeout: 3000 },
    )
    .catch(() => {});
  const states = await page.evaluate((selectors) => selectors.map((selector) => !document.querySelector(selector).disabled), buttons);
  assert.deepEqual(states, expected, (await screenRows(page)).join("\n"));
}

test("the buttons type only where the screen asks: a chart at the two questions, each number at its prompt", async (t) => {
  const { context, page } = await openAt("", {
    contextOptions: { geolocation: { latitude: 32.7767, longitude: -96.797, accuracy: 25 }, permissions: ["geolocation"] },
  });
  t.after(() => context.close());
  await page.click("#locate");
  await page.waitForFunction(() => document.getElementById("place-deviation").value !== "");
  const deviation = await page.inputValue("#place-deviation");
  await enabledButtons(page, [true, false, false, false, false]);
  await page.evaluate(() => window.tavirPage.terminal.focus());
  await page.keyboard.type("y");
  // A reply begun at the continue question: nothing may be typed into it.
  await enabledButtons(page, [false, false, false, false, false]);
  await page.keyboard.press("Enter");
  await settledRows(page, "Location name: ");
  await enabledButtons(page, [false, false, false, false, false]);
  await page.keyboard.type("Spot");
  await page.keyboard.press("Enter");
  await settledRows(page, "Magnetic Deviation? ");
  await enabledButtons(page, [false, true, false, false, false]);
  await page.click('button[data-reply="deviation"]');
  await settledRows(page, `Magnetic Deviation? ${deviation}`);
  await enabledButtons(page, [false, false, false, false, false]);
  await page.keyboard.press("Enter");
  await page.keyboard.type("d");
  await settledRows(page, "  Latitude: ? ");
  await enabledButtons(page, [false, false, true, false, false]);
  await page.click('button[data-reply="latitude"]');
  await settledRows(page, "  Latitude: ? 32.7767");
  await page.keyboard.press("Enter");
  await settledRows(page, " Longitude: ? ");
  await enabledButtons(page, [false, false, false, true, false]);
  await page.click('button[data-reply="longitude"]');
  await settledRows(page, " Longitude: ? 96.7970");
  await page.keyboard.press("Enter");
  await page.keyboard.type("s");
  await settledRows(page, closing);
  // A chart typed by hand has no link; one the page typed has. This one
  // goes to the printer too, which shows that its keys got there.
  await enabledButtons(page, [true, false, false, false, false]);
  assert.ok(await page.isHidden("#print"));
  await page.selectOption("#chart-output", "p");
  await page.click("#chart-here");
  await page.waitForSelector("#print:not([hidden])");
  await settledRows(page, closing);
  assert.match(await page.evaluate(() => window.tavirPage.printedText()), /Here/);
  await enabledButtons(page, [true, false, false, false, true]);
});

test("links: a good one types its chart once the introduction shows; a hostile one is refused with a line, nothing typed", async (t) => {
  const refused = [
    ["#place=Dallas&dev=9e1&lat=32&lon=97", /deviation is not a plain decimal number/],
    ["#place=Dallas&dev=9&lat=32&lon=97%0Dy", /longitude is not a plain decimal number/],
    ["#place=Dal%0Dlas&dev=9&lat=32&lon=97", /place name holds a character the page cannot type \(U\+000D\)/],
    ["#place=%1B%5B2J&dev=9&lat=32&lon=97", /U\+001B/],
    ["#place=%E2%98%BA&dev=9&lat=32&lon=97", /U\+263A/],
    ["#place=%E2%82%AC&dev=9&lat=32&lon=97", /U\+20AC/],
    [`#place=${"x".repeat(256)}&dev=9&lat=32&lon=97`, /longer than 255 characters/],
    [`#place=Dallas&dev=9&lat=32&lon=1${"0".repeat(40)}`, /too large/],
    ["#place=Dallas&dev=9&lat=32", /lacks the longitude/],
    ["#place=Dallas&dev=9&lat=32&lon=97&x=1", /holds "x"/],
  ];
  for (const [hash, problem] of refused) {
    await t.test(hash.slice(0, 60), async () => {
      const { context, page } = await openAt(hash);
      try {
        await page.waitForFunction(() => document.getElementById("link-line").textContent !== "");
        const line = await page.textContent("#link-line");
        assert.match(line, /^The link is refused, and nothing is typed: /);
        assert.match(line, problem);
        const introduction = await screenRows(page);
        await page.waitForTimeout(300);
        assert.deepEqual(await screenRows(page), introduction);
        assert.ok(introduction.some((row) => row.trimEnd() === "Continue (Y/n)?"), introduction.join("\n"));
      } finally {
        await context.close();
      }
    });
  }
  await t.test("the installer's link for Dallas", async () => {
    // The chart may be typed before the introduction is ever seen here.
    const { context, page } = await openAt("#place=Dallas&dev=9&lat=32&lon=97", { shows: closing });
    try {
      const rows = await settledRows(page, closing);
      assert.deepEqual(rows, await linuxChart({ name: "Dallas", deviation: "9", latitude: "32", longitude: "97" }, rows.length));
    } finally {
      await context.close();
    }
  });
});

test("a chart's link: Copy link, then a fresh page at it gives the same chart, and its reload types nothing", async (t) => {
  const berlin = await openAt("", {
    contextOptions: { geolocation: { latitude: 52.52, longitude: 13.405, accuracy: 25 }, permissions: ["geolocation", "clipboard-read", "clipboard-write"] },
  });
  t.after(() => berlin.context.close());
  await berlin.page.click("#locate");
  await berlin.page.waitForFunction(() => document.getElementById("place-deviation").value !== "");
  await berlin.page.fill("#place-name", "Café Mitte, Berlin & Co");
  await berlin.page.click("#chart-here");
  const chart = await settledRows(berlin.page, closing);
  await enabledButtons(berlin.page, [true, false, false, false, true]);
  await berlin.page.click("#copy-link");
  await berlin.page.waitForFunction(() => document.getElementById("link-line").textContent !== "");
  const link = await berlin.page.inputValue("#link-text");
  assert.equal(await berlin.page.evaluate(() => navigator.clipboard.readText()), link);
  const deviation = await berlin.page.inputValue("#place-deviation");
  assert.equal(link, `${session.origin}/#place=Caf%C3%A9+Mitte%2C+Berlin+%26+Co&dev=${deviation}&lat=52.5200&lon=346.5950`);

  const context = await session.browser.newContext({ viewport: { width: 1280, height: 900 } });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(link);
  assert.deepEqual(await settledRows(page, closing), chart);
  await page.reload();
  const introduction = await settledRows(page, introductionEnd);
  await page.waitForFunction(() => document.getElementById("link-line").textContent !== "");
  assert.match(await page.textContent("#link-line"), /^This link's chart for Café Mitte, Berlin & Co was typed when the page first opened it\.$/);
  await page.waitForTimeout(300);
  assert.deepEqual(await screenRows(page), introduction);
  // Asked, it types it again.
  await page.click("#type-link-again");
  assert.deepEqual(await settledRows(page, closing), chart);
  // Another link opened in the same tab is read as it comes, and typed
  // at the closing question.
  await page.evaluate(() => {
    location.hash = "#place=Dallas&dev=9&lat=32&lon=97";
  });
  await page.waitForFunction((wanted) => window.tavirPage.screenRows().some((row) => row.trimEnd() === wanted), dallasVisibleRow);
  const rows = await settledRows(page, closing);
  assert.deepEqual(rows, await linuxChart({ name: "Dallas", deviation: "9", latitude: "32", longitude: "97" }, rows.length));
});

test("offline, once opened: two taps give the chart for the spot", async (t) => {
  const { context, page } = await openAt("", {
    contextOptions: { geolocation: { latitude: 32.7767, longitude: -96.797, accuracy: 25 }, permissions: ["geolocation"] },
  });
  t.after(() => context.close());
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page
    .waitForFunction(() => navigator.serviceWorker.controller !== null || (location.reload(), false), null, { polling: 1000 })
    .catch(() => {});
  await context.setOffline(true);
  await page.reload();
  await settledRows(page, introductionEnd);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the service worker serves the page");
  await page.click("#locate");
  await page.waitForFunction(() => document.getElementById("place-deviation").value !== "");
  await page.click("#chart-here");
  const rows = await settledRows(page, closing);
  // The chart's last satellite, its name and position, above the question.
  assert.ok(rows.some((row) => row.startsWith(dallasScreenRows.at(-1).slice(0, 21))), rows.join("\n"));
});
