// Every wait of a run, reached in the page in Debian's chromium: the
// module instruments only the functions on the stack at a wait
// (web/waiting_functions.txt), and one left out stops the run at the wait
// it leads to. The sessions of wait_sessions.mjs are typed key by key; each
// shows what it must at each step, and ends with exit status 0. The list
// itself is the one the module with every name kept gives for the same
// sessions.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { openPage, startBrowser } from "./browser.mjs";
import { waitSessions } from "./wait_sessions.mjs";
import { waitingFunctions } from "./waiting_functions.mjs";

const listFile = fileURLToPath(new URL("../../web/waiting_functions.txt", import.meta.url));
let session;

before(async () => {
  session = await startBrowser();
});

after(async () => {
  await session?.close();
});

test("every wait, reached in the page: each session shows each step and ends with status 0", async (t) => {
  for (const [name, steps] of Object.entries(waitSessions)) {
    await t.test(name, async () => {
      const { context, page } = await openPage(session.browser, session.origin);
      try {
        const failures = [];
        page.on("pageerror", (error) => failures.push(error.message));
        for (const step of steps) {
          if (step.shows !== undefined) {
            await page
              .waitForFunction((wanted) => window.tavirPage.screenRows().join("\n").includes(wanted), step.shows, {
                timeout: 5000,
              })
              .catch(async () => {
                const rows = await page.evaluate(() => window.tavirPage.screenRows().join("\n"));
                const notice = await page.textContent("#notice");
                assert.fail(`never showed ${JSON.stringify(step.shows)} (${notice}; ${failures.join("; ")}):\n${rows}`);
              });
          } else if (step.pause !== undefined) {
            await page.waitForTimeout(step.pause);
          } else {
            await page.keyboard.press(step.key);
            // One key a wait: the run takes each key before the next.
            await page.waitForTimeout(15);
          }
        }
        await page.waitForFunction(() => window.tavirPage.runs.length > 0, null, { timeout: 5000 });
        assert.deepEqual(await page.evaluate(() => window.tavirPage.runs), [0]);
        assert.deepEqual(failures, []);
        if (name.includes("printed")) {
          const printed = await page.evaluate(() => window.tavirPage.printedText());
          assert.match(printed, /INTELSAT V-F2 {4}34\.5/);
        }
      } finally {
        await context.close();
      }
    });
  }
});

test("the functions instrumented are those on the stack at the sessions' waits", async () => {
  assert.ok(process.env.TAVIR_WEB_BUILD_DIR, "TAVIR_WEB_BUILD_DIR names the web build, with tavir_names.js");
  const listed = readFileSync(listFile, "utf8").split("\n").filter(Boolean);
  const found = await waitingFunctions(process.env.TAVIR_WEB_BUILD_DIR);
  assert.deepEqual(listed, found, `web/waiting_functions.txt differs from what tests/web/waiting_functions.mjs finds`);
});
