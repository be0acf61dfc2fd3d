// Serves the page's folder over HTTP on one address, for a person to open
// (make serve-web) and for the browser tests. Only GET and HEAD of the
// folder's own files; every answer says not to guess types. Each file has
// an entity tag, so that the service worker's copy of a file the page has
// just loaded costs a "not modified" and not the file again. The server
// counts the bytes of the bodies it sends.
//   node serve.mjs SITE-DIR [HOST] [PORT]    (PORT 0: any free port)
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".json": "application/json",
};

export function serveSite(siteDir, host = "127.0.0.1", port = 0) {
  const root = normalize(siteDir);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://page").pathname);
    const file = normalize(join(root, path.endsWith("/") ? `${path}index.html` : path));
    if ((request.method !== "GET" && request.method !== "HEAD") || !file.startsWith(root + sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      const tag = `"${createHash("sha256").update(body).digest("hex").slice(0, 32)}"`;
      const headers = {
        "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "X-Content-Type-Options": "nosniff",
        "Cache-Control": "no-cache",
        ETag: tag,
      };
      if (request.headers["if-none-match"] === tag) {
        response.writeHead(304, headers).end();
        return;
      }
      response.writeHead(200, headers);
      if (request.method === "HEAD") {
        response.end();
        return;
      }
      server.bytesSent += body.length;
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  server.bytesSent = 0;
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [siteDir, host = "127.0.0.1", port = "8024"] = process.argv.slice(2);
  const server = await serveSite(siteDir, host, Number(port));
  const { address, port: bound } = server.address();
  console.log(`tavir's page: http://${address}:${bound}/ (Ctrl-C stops the server)`);
}
