// The page in Debian's Firefox ESR, driven through WebDriver BiDi: the
// tests every browser must pass (browser_cases.mjs).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { binary, siteDir } from "./browser.mjs";
import { browserCases } from "./browser_cases.mjs";
import { startFirefox } from "./firefox_bidi.mjs";
import { serveSite } from "../../web/serve.mjs";

let firefox;
let server;
let origin;

before(async () => {
  assert.ok(siteDir && binary, "TAVIR_SITE_DIR and TAVIR_BINARY name the page and the Linux build");
  server = await serveSite(siteDir, "127.0.0.1", 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  firefox = await startFirefox();
});

after(async () => {
  await firefox?.close();
  if (server) await new Promise((resolve) => server.close(resolve));
});

for (const browserCase of browserCases) {
  test(`Firefox: ${browserCase.name}`, async (t) => {
    const page = await firefox.newPage({ width: 1280, height: 800 });
    t.after(() => page.close());
    await browserCase.run(page, { origin, binary });
  });
}
