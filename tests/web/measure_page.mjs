// A first visit to the page, measured: the bytes the server's sockets carry
// (every file, the service worker's copies, the headers) and the time from
// navigation to the introduction's last prompt on the screen, optionally
// on a slow mobile profile: 1.44 Mbit/s down, 675 kbit/s up, 562 ms of
// latency, the CPU slowed 4 times (the DevTools protocol's network and CPU
// emulation). Each visit has a server and a browser context of its own,
// so nothing is cached before it.
//   node tests/web/measure_page.mjs SITE-DIR [RUNS]
// prints the figures of RUNS visits (3 by default) on each profile.
import { fileURLToPath } from "node:url";

import { serveSite } from "../../web/serve.mjs";

export const slowProfile = {
  network: { offline: false, latency: 562, downloadThroughput: 1.44e6 / 8, uploadThroughput: 675e3 / 8 },
  cpuSlowdown: 4,
};

const introductionEnd = "Continue (Y/n)?";

// `serve` starts the server (the project's by default), which counts its
// traffic as serve.mjs's countTraffic does.
export async function measureFirstVisit(browser, siteDir, { profile = null, serve = serveSite } = {}) {
  const server = await serve(siteDir, "127.0.0.1", 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    if (profile) {
      await cdp.send("Network.emulateNetworkConditions", profile.network);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: profile.cpuSlowdown });
    }
    // What the page itself loaded, file by file, as it came over the wire.
    // Times are the protocol's, in seconds.
    const files = new Map();
    cdp.on("Network.requestWillBeSent", ({ requestId, request, timestamp }) =>
      files.set(requestId, { url: request.url, requested: timestamp, encoding: null, bytes: 0, finished: null }),
    );
    cdp.on("Network.responseReceived", ({ requestId, response }) => {
      const file = files.get(requestId);
      if (file) file.encoding = response.headers["Content-Encoding"] ?? response.headers["content-encoding"] ?? null;
    });
    cdp.on("Network.loadingFinished", ({ requestId, encodedDataLength, timestamp }) => {
      const file = files.get(requestId);
      if (file) Object.assign(file, { bytes: encodedDataLength, finished: timestamp });
    });
    // The introduction counts as shown at the first frame after its text
    // is in the terminal, the frame that paints it.
    await page.addInitScript((wanted) => {
      const look = () => {
        if (window.tavirPage?.screenRows().join("\n").includes(wanted))
          requestAnimationFrame(() => (window.introductionShownAt = performance.now()));
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, introductionEnd);
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.introductionShownAt !== undefined, null, { timeout: 60000 });
    const introduction = await page.evaluate(() => window.introductionShownAt);
    // The visit is over when the service worker has its copies.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForLoadState("networkidle");
    const traffic = server.traffic();
    return {
      introductionMs: introduction,
      bytesReceived: traffic.sent,
      bytesSentByBrowser: traffic.received,
      bodyBytes: server.bytesSent,
      files: [...files.values()].map((file) => ({ ...file, name: new URL(file.url).pathname.slice(1) || "./" })),
    };
  } finally {
    await context.close();
    await new Promise((resolve) => server.close(resolve));
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { launchChromium } = await import("./browser.mjs");
  const [siteDir, runs = "3"] = process.argv.slice(2);
  const browser = await launchChromium();
  try {
    for (const [name, profile] of [
      ["unthrottled", null],
      ["slow profile", slowProfile],
    ]) {
      const visits = [];
      for (let i = 0; i < Number(runs); i++) visits.push(await measureFirstVisit(browser, siteDir, { profile }));
      const times = visits.map((visit) => visit.introductionMs).sort((a, b) => a - b);
      console.log(`${name}: introduction at ${times.map((t) => `${(t / 1000).toFixed(2)} s`).join(", ")}`);
      const visit = visits[0];
      console.log(
        `  first visit: ${visit.bytesReceived} bytes to the browser (bodies ${visit.bodyBytes}), ${visit.bytesSentByBrowser} bytes from it`,
      );
      if (profile === null)
        for (const file of visit.files) console.log(`    ${file.name}: ${file.bytes} bytes${file.encoding ? ` (${file.encoding})` : ""}`);
    }
  } finally {
    await browser.close();
  }
}
