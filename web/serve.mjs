// Serves the page's folder over HTTP on one address, for a person to open
// (make serve-web) and for the browser tests. Only GET and HEAD of the
// folder's own files; every answer says not to guess types. A file goes
// out as its brotli or gzip copy (NAME.br, NAME.gz, laid out beside it)
// when the browser accepts that encoding. Each form of a file has an
// entity tag, so that the service worker's copy of a file the page has
// just loaded costs a "not modified" and not the file again. The server
// counts the bytes it sends: the bodies alone, and everything its sockets
// carried either way, the headers included.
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
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

// The encodings this server has copies in, best first, with their suffix.
const encodings = [
  { name: "br", suffix: ".br" },
  { name: "gzip", suffix: ".gz" },
];

// The encodings an Accept-Encoding header allows, most wanted first (the
// smaller on a tie): those named with a quality above 0, or covered by "*"
// and not refused by name.
export function acceptedEncodings(header = "") {
  const quality = new Map();
  for (const part of header.split(",")) {
    const [token, ...parameters] = part.trim().toLowerCase().split(";");
    if (!token) continue;
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith("q="));
    quality.set(token, q === undefined ? 1 : Number(q.slice(2)) || 0);
  }
  if (!quality.has("gzip") && quality.has("x-gzip")) quality.set("gzip", quality.get("x-gzip"));
  const any = quality.get("*") ?? 0;
  const wanted = ({ name }) => quality.get(name) ?? any;
  return encodings.filter((encoding) => wanted(encoding) > 0).sort((a, b) => wanted(b) - wanted(a));
}

async function readChosenForm(file, acceptEncoding) {
  const plain = await readFile(file);
  for (const encoding of acceptedEncodings(acceptEncoding)) {
    try {
      return { body: await readFile(file + encoding.suffix), encoding: encoding.name };
    } catch {
      // no copy in this encoding
    }
  }
  return { body: plain, encoding: null };
}

// Gives `server` a traffic() that says how many bytes its sockets carried
// each way, of those closed and of those still open.
export function countTraffic(server) {
  const open = new Set();
  let closedWritten = 0;
  let closedRead = 0;
  server.on("connection", (socket) => {
    open.add(socket);
    socket.on("close", () => {
      open.delete(socket);
      closedWritten += socket.bytesWritten;
      closedRead += socket.bytesRead;
    });
  });
  server.traffic = () => {
    let written = closedWritten;
    let read = closedRead;
    for (const socket of open) {
      written += socket.bytesWritten;
      read += socket.bytesRead;
    }
    return { sent: written, received: read };
  };
}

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
      const { body, encoding } = await readChosenForm(file, request.headers["accept-encoding"]);
      const hash = createHash("sha256").update(body).digest("hex").slice(0, 32);
      const tag = `"${hash}${encoding ? `-${encoding}` : ""}"`;
      const headers = {
        "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "X-Content-Type-Options": "nosniff",
        "Cache-Control": "no-cache",
        Vary: "Accept-Encoding",
        ETag: tag,
      };
      if (encoding) headers["Content-Encoding"] = encoding;
      if (request.headers["if-none-match"]?.split(/\s*,\s*/).includes(tag)) {
        response.writeHead(304, headers).end();
        return;
      }
      headers["Content-Length"] = body.length;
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
  countTraffic(server);
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [siteDir, host = "127.0.0.1", port = "8024"] = process.argv.slice(2);
  const server = await serveSite(siteDir, host, Number(port));
  const { address, port: bound } = server.address();
  console.log(`tavir's page: http://${address}:${bound}/ (Ctrl-C stops the server)`);
}
