// Lays out the page's static files in one folder: the wasm module and its
// JavaScript, the page's own files, xterm.js with its style sheet (these
// two, the page's script and its style sheets inside index.html), the
// manifest and the icons drawn for it. The service worker gets the list of
// them and a version made from their contents, so that a changed page
// replaces the cached one. Beside each file go its gzip and brotli copies
// (NAME.gz, NAME.br), for a server that sends them as they are.
//   node build_site.mjs SITE-DIR MODULE-DIR
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

import { drawIcon, iconSvg } from "./draw_icons.mjs";

const [siteDir, moduleDir] = process.argv.slice(2);
const pageDir = dirname(fileURLToPath(import.meta.url));
const xtermDir = join(pageDir, "node_modules", "@xterm", "xterm");
const read = (path) => readFileSync(path);

const files = {
  "index.html": read(join(pageDir, "index.html")),
  "tavir_page.js": read(join(pageDir, "tavir_page.js")),
  "tavir_page.css": read(join(pageDir, "tavir_page.css")),
  "position_panel.mjs": read(join(pageDir, "position_panel.mjs")),
  "position_panel.css": read(join(pageDir, "position_panel.css")),
  "place_replies.mjs": read(join(pageDir, "place_replies.mjs")),
  "place_link.mjs": read(join(pageDir, "place_link.mjs")),
  "magnetic_model.mjs": read(join(pageDir, "magnetic_model.mjs")),
  "tavir.js": read(join(moduleDir, "tavir.js")),
  "tavir.wasm": read(join(moduleDir, "tavir.wasm")),
  "xterm.js": read(join(xtermDir, "lib", "xterm.js")),
  "xterm.css": read(join(xtermDir, "css", "xterm.css")),
  "manifest.webmanifest": read(join(pageDir, "manifest.webmanifest")),
  "favicon.svg": Buffer.from(iconSvg()),
  "icon-192.png": drawIcon(192),
  "icon-512.png": drawIcon(512),
  "icon-maskable-512.png": drawIcon(512, { maskable: true }),
};

// The page's style sheets and its scripts go inside index.html: a first
// visit then waits one round trip for the page and the module, and not a
// second one for what the page names. The module's loader is also left a
// file of its own, for node (the redirected runs).
const inlined = ["xterm.css", "tavir_page.css", "position_panel.css", "xterm.js", "tavir.js", "tavir_page.js"];
const keptBeside = ["tavir.js"];
let page = files["index.html"].toString("utf8");
for (const name of inlined) {
  const body = files[name].toString("utf8");
  const [tag, element, content] = name.endsWith(".css")
    ? [`<link rel="stylesheet" href="${name}">`, "style", body]
    : [`<script src="${name}"></script>`, "script", body.replace(/<\/script/gi, "<\\/script")];
  if (!page.includes(tag)) throw new Error(`index.html: no ${tag} to put ${name} in`);
  if (content.toLowerCase().includes(`</${element}`)) throw new Error(`${name} would end its <${element}>`);
  page = page.replace(tag, () => `<${element}>\n${content}\n</${element}>`);
  if (!keptBeside.includes(name)) delete files[name];
}
files["index.html"] = Buffer.from(page);

const version = createHash("sha256");
for (const [name, bytes] of Object.entries(files)) version.update(name).update(bytes);
// The page is kept as the folder, where it is first loaded from.
const cached = ["./", ...Object.keys(files).filter((name) => name !== "index.html")];
files["service_worker.js"] = Buffer.from(
  readFileSync(join(pageDir, "service_worker.js"), "utf8")
    .replace("@CACHE_VERSION@", version.digest("hex").slice(0, 16))
    .replace("[/* @CACHED_FILES@ */]", JSON.stringify(cached)),
);
if (files["service_worker.js"].includes("@")) throw new Error("service_worker.js: a placeholder was not filled in");

mkdirSync(siteDir, { recursive: true });
// What an earlier layout left that this one has not (a file with its
// copies, now gone or inside the page) would be served, and kept by the
// worker, for nothing. Anything else in the folder is not ours.
const earlier = new Set(readdirSync(siteDir));
for (const name of earlier) {
  const plain = name.replace(/\.(gz|br)$/, "");
  const ours = plain !== name || earlier.has(`${name}.br`) || inlined.includes(plain);
  if (ours && !(plain in files)) rmSync(join(siteDir, name));
}
for (const [name, bytes] of Object.entries(files)) {
  writeFileSync(join(siteDir, name), bytes);
  writeFileSync(join(siteDir, `${name}.gz`), gzipSync(bytes, { level: 9 }));
  const text = !/\.(wasm|png)$/.test(name);
  writeFileSync(
    join(siteDir, `${name}.br`),
    brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
  );
}
