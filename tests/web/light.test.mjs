// The page's weight and speed: the compressed copies `make web` lays out and
// the server's choice among them, what a first visit moves, the time to the
// introduction on a slow phone's network and CPU, the module requested with
// the scripts, and a host that compresses by itself.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { createServer, request } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { brotliDecompressSync, createGzip, gunzipSync } from "node:zlib";

import { countTraffic, serveSite } from "../../web/serve.mjs";
import { launchChromium, siteDir } from "./browser.mjs";
import { measureFirstVisit, slowProfile } from "./measure_page.mjs";

// What a first visit may move, both ways, headers included.
const budget = 250 * 1000;
const slowIntroductionMs = 2500;

let browser;

before(async () => {
  assert.ok(siteDir, "TAVIR_SITE_DIR names the page");
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
});

const siteFiles = () => readdirSync(siteDir).filter((name) => !/\.(gz|br)$/.test(name));

function get(origin, path, headers) {
  return new Promise((resolve, reject) => {
    request(`${origin}/${path}`, { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    })
      .on("error", reject)
      .end();
  });
}

test("every file has its gzip and brotli copy, and the server sends the form the browser accepts", async (t) => {
  const server = await serveSite(siteDir, "127.0.0.1", 0);
  t.after(() => new Promise((resolve) => server.close(resolve)));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, identity: (body) => body };
  const cases = [
    { accept: "gzip, deflate, br, zstd", sent: "br" },
    { accept: "gzip, deflate", sent: "gzip" },
    { accept: "br;q=0, gzip", sent: "gzip" },
    { accept: "gzip;q=1, br;q=0.5", sent: "gzip" },
    { accept: "*", sent: "br" },
    { accept: "identity", sent: "identity" },
    { accept: undefined, sent: "identity" },
  ];
  const files = siteFiles();
  assert.ok(files.includes("tavir.wasm") && files.includes("index.html"), files.join(" "));
  for (const name of files) {
    const plain = readFileSync(join(siteDir, name));
    assert.deepEqual(gunzipSync(readFileSync(join(siteDir, `${name}.gz`))), plain, `${name}.gz`);
    assert.deepEqual(brotliDecompressSync(readFileSync(join(siteDir, `${name}.br`))), plain, `${name}.br`);
    for (const { accept, sent } of cases) {
      const response = await get(origin, name, accept === undefined ? {} : { "Accept-Encoding": accept });
      const what = `${name} for "${accept}"`;
      assert.equal(response.status, 200, what);
      assert.equal(response.headers["content-encoding"] ?? "identity", sent, what);
      assert.equal(response.headers.vary, "Accept-Encoding", what);
      assert.deepEqual(decode[sent](response.body), plain, what);
      // Each form is revalidated by its own tag.
      const again = await get(origin, name, { "Accept-Encoding": accept ?? "", "If-None-Match": response.headers.etag });
      assert.equal(again.status, 304, what);
    }
  }
});

test(`a first visit moves at most ${budget / 1000} kB, every file compressed`, async () => {
  const visit = await measureFirstVisit(browser, siteDir);
  const moved = visit.bytesReceived + visit.bytesSentByBrowser;
  console.log(
    `first visit: ${visit.bytesReceived} bytes to the browser, ${visit.bytesSentByBrowser} from it; introduction at ${visit.introductionMs.toFixed(0)} ms`,
  );
  // The count holds at least the compressed copies of what the page
  // loaded itself, and the page loaded itself and the module.
  const loaded = visit.files.map((file) => file.name);
  for (const name of ["./", "tavir.wasm"]) assert.ok(loaded.includes(name), name);
  const compressed = visit.files.reduce(
    (sum, file) => sum + readFileSync(join(siteDir, `${file.name === "./" ? "index.html" : file.name}.br`)).length,
    0,
  );
  assert.ok(visit.bodyBytes >= compressed, `${visit.bodyBytes} bytes of bodies counted, the page's files are ${compressed}`);
  assert.ok(moved <= budget, `${moved} bytes moved`);
  assert.ok(visit.introductionMs <= 1000, `introduction at ${visit.introductionMs} ms`);
  const plain = visit.files.filter((file) => file.encoding !== "br").map((file) => file.name);
  assert.deepEqual(plain, [], "files sent without brotli");
});

// The slow profile's time is the best of up to three first visits: the
// machine is shared, and one visit can be slowed by another's load.
async function slowVisits() {
  const visits = [];
  while (visits.length < 3 && !visits.some((visit) => visit.introductionMs <= slowIntroductionMs))
    visits.push(await measureFirstVisit(browser, siteDir, { profile: slowProfile }));
  return visits;
}

test(`on the slow profile the introduction shows within ${slowIntroductionMs / 1000} s, the module requested with the scripts`, async () => {
  const visits = await slowVisits();
  console.log(`slow profile: introduction at ${visits.map((visit) => `${visit.introductionMs.toFixed(0)} ms`).join(", then ")}`);
  const visit = visits.reduce((best, next) => (next.introductionMs < best.introductionMs ? next : best));
  assert.ok(visit.introductionMs <= slowIntroductionMs, `${visit.introductionMs} ms`);
  // The preload is the module's one request, made while the page and its
  // scripts are still coming: the page's script uses it and asks for no
  // second copy.
  const requests = (name) => visit.files.filter((file) => file.name === name);
  assert.equal(requests("tavir.wasm").length, 1);
  const [module] = requests("tavir.wasm");
  const [page] = requests("./");
  assert.ok(module.requested < page.finished, "tavir.wasm asked for only after the page had come");
});

// A stand-in for a host that compresses by itself: it knows nothing of the
// copies and gzips each answer as it goes, without a length.
function serveCompressingItself(dir, host, port) {
  const server = createServer((incoming, response) => {
    const path = new URL(incoming.url, "http://page").pathname.slice(1) || "index.html";
    if (!siteFiles().includes(path)) {
      response.writeHead(404).end();
      return;
    }
    const types = { html: "text/html", js: "text/javascript", css: "text/css", wasm: "application/wasm" };
    const type = types[path.split(".").pop()] ?? "application/octet-stream";
    const body = readFileSync(join(dir, path));
    if (!/\bgzip\b/.test(incoming.headers["accept-encoding"] ?? "")) {
      response.writeHead(200, { "Content-Type": type }).end(body);
      return;
    }
    response.writeHead(200, { "Content-Type": type, "Content-Encoding": "gzip", Vary: "Accept-Encoding" });
    const gzip = createGzip();
    gzip.on("data", (chunk) => (server.bytesSent += chunk.length));
    gzip.pipe(response);
    gzip.end(body);
  });
  server.bytesSent = 0;
  countTraffic(server);
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

test("a host that compresses by itself serves the page as well", async () => {
  const visit = await measureFirstVisit(browser, siteDir, { serve: serveCompressingItself });
  console.log(`self-compressing host: ${visit.bytesReceived + visit.bytesSentByBrowser} bytes moved`);
  const plain = visit.files.filter((file) => file.encoding !== "gzip").map((file) => file.name);
  assert.deepEqual(plain, [], "files sent without gzip");
  assert.ok(visit.introductionMs > 0);
});
