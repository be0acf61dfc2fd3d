// The browser tests' set-up: the page served on 127.0.0.1 by a server of
// their own, and Debian's chromium (found on PATH, or named by CHROMIUM)
// driven by playwright-core.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";
import { after, before } from "node:test";

import { installedBrowser } from "./installed_browser.mjs";
import { serveSite } from "../../web/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "..", "..", "web", "package.json"));
const { chromium } = require("playwright-core");

export const siteDir = process.env.TAVIR_SITE_DIR;
export const binary = process.env.TAVIR_BINARY;

function chromiumPath() {
  return installedBrowser(
    "CHROMIUM",
    ["chromium", "chromium-browser"],
    "no chromium on PATH (apt-get install chromium, or set CHROMIUM)",
  );
}

// How Debian's chromium is started: headless, with no connection of its own.
export function chromiumOptions() {
  // The machine's network is closed: the browser's own background
  // connections are turned off. Playwright adds --no-sandbox itself; it is
  // asked for by name only for root, which chromium refuses without it.
  const args = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return { executablePath: chromiumPath(), headless: true, args };
}

export function launchChromium() {
  return chromium.launch(chromiumOptions());
}

// A browser with an ordinary profile in `profileDir`, as a person's is: a
// page can be installed there (never in the private contexts of launch).
export function launchChromiumProfile(profileDir, options = {}) {
  return chromium.launchPersistentContext(profileDir, { ...chromiumOptions(), ...options });
}

// A server and a browser for one test file; `close` ends both.
export async function startBrowser() {
  const server = await serveSite(siteDir, "127.0.0.1", 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchChromium();
  return {
    browser,
    origin,
    server,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The server and browser of startBrowser for the test file that calls
// this: started before its first test, closed after its last.
export function browserForThisFile() {
  const session = {};
  before(async () => {
    assert.ok(siteDir && binary, "TAVIR_SITE_DIR and TAVIR_BINARY name the page and the Linux build");
    Object.assign(session, await startBrowser());
  });
  after(async () => {
    await session.close?.();
  });
  return session;
}

// A page with the program started, every request outside the origin
// recorded (there must be none).
export async function openPage(browser, origin, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  const foreign = [];
  page.on("request", (request) => {
    if (new URL(request.url()).origin !== origin) foreign.push(request.url());
  });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.tavirPage?.screenRows().some((row) => row.trim() !== ""));
  return { context, page, foreign };
}

// The calls the tests share between browsers (browser_cases.mjs) on a
// playwright page, as firefox_bidi.mjs gives them for Firefox.
export function sharedPage(page) {
  return {
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitForFunction: (fn, arg, timeout = 30000) => page.waitForFunction(fn, arg, { timeout }),
    waitForTimeout: (milliseconds) => page.waitForTimeout(milliseconds),
    press: (chord) => page.keyboard.press(chord),
    type: (text) => page.keyboard.type(text),
    async wheel(x, y, deltaY) {
      await page.mouse.move(x, y);
      await page.mouse.wheel(0, deltaY);
    },
    async drag(from, to) {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 3 });
      await page.mouse.move(to.x, to.y, { steps: 3 });
      await page.mouse.up();
    },
    click: (x, y) => page.mouse.click(x, y),
  };
}
