// The page as an installable web app, in Debian's chromium with an ordinary
// profile: no installability error, the manifest's fields, icons of the
// sizes it names (the maskable one with its picture inside the safe zone),
// a first load without a failed request, and the installed app started
// with the server gone, giving a chart.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { serveSite } from "../../web/serve.mjs";
import { launchChromiumProfile, siteDir } from "./browser.mjs";
import { closingQuestion, dallasScreenRows } from "./golden_session.mjs";

let profileDir;
let context;
let server;
let origin;

const introductionEnd = "Continue (Y/n)?";

before(async () => {
  assert.ok(siteDir, "TAVIR_SITE_DIR names the page");
  profileDir = mkdtempSync(join(tmpdir(), "tavir-profile-"));
  server = await serveSite(siteDir, "127.0.0.1", 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  context = await launchChromiumProfile(profileDir);
});

after(async () => {
  await context?.close();
  if (server?.listening) await new Promise((resolve) => server.close(resolve));
  if (profileDir) rmSync(profileDir, { recursive: true, force: true });
});

function waitForText(page, text) {
  return page.waitForFunction((wanted) => window.tavirPage?.screenRows().join("\n").includes(wanted), text);
}

// The picture of an icon as the browser decodes it: its size and RGBA.
async function iconPixels(page, url) {
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const drawing = canvas.getContext("2d");
    drawing.drawImage(image, 0, 0);
    return {
      width: image.naturalWidth,
      height: image.naturalHeight,
      pixels: Array.from(drawing.getImageData(0, 0, canvas.width, canvas.height).data),
    };
  }, url);
}

// Run in order: the install needs the first visit, the offline start the
// install.
let page;
let cdp;
let manifest;

test("a first visit: every request succeeds, and chromium finds no installability error", async () => {
  page = await context.newPage();
  const failed = [];
  page.on("response", (response) => {
    if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
  });
  page.on("requestfailed", (request) => failed.push(`failed ${request.url()}`));
  await page.goto(`${origin}/`);
  await waitForText(page, introductionEnd);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForLoadState("networkidle");
  assert.deepEqual(failed, []);
  // The favicon the page names is one the browser can draw.
  const favicon = await page.evaluate(() => document.querySelector('link[rel="icon"]')?.href);
  assert.ok(favicon, "the page names a favicon");
  assert.ok((await iconPixels(page, favicon)).width > 0, favicon);

  cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const { url, errors, data } = await cdp.send("Page.getAppManifest");
  assert.deepEqual(errors, []);
  manifest = { url, ...JSON.parse(data) };
});

test("the manifest: names, start, standalone display, colours, icons at 192 and 512 px, one maskable", async () => {
  assert.ok(manifest, "the first visit read the manifest");
  assert.equal(manifest.name, "Satellite Aiming Chart");
  assert.ok(manifest.short_name && manifest.short_name.length <= 12, `short name "${manifest.short_name}"`);
  assert.equal(new URL(manifest.start_url, manifest.url).href, `${origin}/`);
  assert.equal(manifest.display, "standalone");
  for (const colour of [manifest.theme_color, manifest.background_color]) assert.match(colour, /^#[0-9a-f]{6}$/i);
  // The page's theme colour is the manifest's.
  assert.equal(await page.evaluate(() => document.querySelector('meta[name="theme-color"]')?.content), manifest.theme_color);

  const sizes = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose ?? "any"}`).sort();
  assert.deepEqual(sizes, ["192x192 any", "512x512 any", "512x512 maskable"]);
  for (const icon of manifest.icons) {
    assert.equal(icon.type, "image/png");
    const { width, height, pixels } = await iconPixels(page, new URL(icon.src, manifest.url).href);
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    if (icon.purpose !== "maskable") continue;
    // A mask may cut the icon down to the circle of 80% in its middle:
    // outside it there is only the background, opaque to the edges.
    const [red, green, blue] = pixels;
    const outside = [];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const at = (y * width + x) * 4;
        const distance = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) / width;
        const same = pixels[at] === red && pixels[at + 1] === green && pixels[at + 2] === blue;
        if (pixels[at + 3] !== 255 || (distance > 0.4 && !same)) outside.push(`${x},${y}`);
      }
    }
    assert.deepEqual(outside.slice(0, 10), [], `${outside.length} pixels off the background outside the safe zone`);
    // And inside it there is a picture, not the background alone.
    const centre = ((height / 2) * width + width / 2) * 4;
    let drawn = 0;
    for (let at = 0; at < pixels.length; at += 4) if (pixels[at] !== red || pixels[at + 1] !== green) drawn++;
    assert.ok(drawn > (width * height) / 50, `only ${drawn} pixels drawn (centre ${pixels.slice(centre, centre + 4)})`);
  }
});

test("the service worker keeps every file of the site", async () => {
  assert.ok(page, "the first visit ran");
  const site = readdirSync(siteDir).filter((name) => !/\.(gz|br)$/.test(name) && name !== "service_worker.js");
  const missing = await page.evaluate(async (names) => {
    const gone = [];
    for (const name of ["./", ...names]) {
      const response = await fetch(name).catch(() => null);
      if (!response?.ok || !(await caches.match(new URL(name === "index.html" ? "./" : name, location.href).href))) gone.push(name);
    }
    return gone;
  }, site);
  assert.deepEqual(missing, []);
});

test("installed, the app starts with the server gone and gives a chart", async () => {
  assert.ok(cdp && manifest, "the first visit ran");
  const manifestId = new URL(manifest.id ?? manifest.start_url, manifest.url).href;
  await cdp.send("PWA.install", { manifestId });
  // Chromium knows the app by its manifest's id from now on.
  await cdp.send("PWA.getOsAppState", { manifestId });
  await new Promise((resolve) => server.close(resolve));
  // The launch opens the app in a page of its own.
  const opened = context.waitForEvent("page");
  const { targetId } = await cdp.send("PWA.launch", { manifestId });
  assert.ok(targetId);
  const app = await opened;
  assert.notEqual(app, page);
  await app.waitForLoadState();
  assert.equal(app.url(), `${origin}/`);
  await waitForText(app, introductionEnd);
  // "d" answers the choice of decimal degrees, and 32 is the latitude.
  for (const reply of ["y", "Dallas", "9", "d32", "97"]) {
    await app.keyboard.type(reply, { delay: 10 });
    await app.keyboard.press("Enter");
  }
  await app.keyboard.type("s");
  await waitForText(app, closingQuestion);
  const rows = (await app.evaluate(() => window.tavirPage.screenRows())).map((row) => row.trimEnd());
  // The chart's last rows stand above the question, as the golden session has them.
  const question = rows.indexOf(closingQuestion);
  assert.ok(question >= 10, rows.join("\n"));
  assert.deepEqual(rows.slice(question - 10, question), dallasScreenRows.slice(-10));
});
