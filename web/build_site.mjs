// Lays out the page's static files in one folder: the wasm module and its
// JavaScript, the page's own files, xterm.js with its style sheet. The
// service worker gets the list of them and a version made from their
// contents, so that a changed page replaces the cached one.
//   node build_site.mjs SITE-DIR MODULE-DIR
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [siteDir, moduleDir] = process.argv.slice(2);
const pageDir = dirname(fileURLToPath(import.meta.url));
const xtermDir = join(pageDir, "node_modules", "@xterm", "xterm");

const files = {
  "index.html": join(pageDir, "index.html"),
  "tavir_page.js": join(pageDir, "tavir_page.js"),
  "tavir_page.css": join(pageDir, "tavir_page.css"),
  "position_panel.mjs": join(pageDir, "position_panel.mjs"),
  "position_panel.css": join(pageDir, "position_panel.css"),
  "place_replies.mjs": join(pageDir, "place_replies.mjs"),
  "place_link.mjs": join(pageDir, "place_link.mjs"),
  "magnetic_model.mjs": join(pageDir, "magnetic_model.mjs"),
  "tavir.js": join(moduleDir, "tavir.js"),
  "tavir.wasm": join(moduleDir, "tavir.wasm"),
  "xterm.js": join(xtermDir, "lib", "xterm.js"),
  "xterm.css": join(xtermDir, "css", "xterm.css"),
};

mkdirSync(siteDir, { recursive: true });
const version = createHash("sha256");
for (const [name, source] of Object.entries(files)) {
  const bytes = readFileSync(source);
  version.update(name).update(bytes);
  copyFileSync(source, join(siteDir, name));
}
const cached = ["./", ...Object.keys(files)];
const worker = readFileSync(join(pageDir, "service_worker.js"), "utf8")
  .replace("@CACHE_VERSION@", version.digest("hex").slice(0, 16))
  .replace("[/* @CACHED_FILES@ */]", JSON.stringify(cached));
if (worker.includes("@")) throw new Error("service_worker.js: a placeholder was not filled in");
writeFileSync(join(siteDir, "service_worker.js"), worker);
