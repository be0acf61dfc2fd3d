// Keeps the page's files for use offline. The list and the version are
// filled in when the page is laid out: a changed page has a new version,
// and its files replace the old ones. Nothing is fetched from elsewhere.
const cacheName = "tavir-@CACHE_VERSION@";
const cachedFiles = [/* @CACHED_FILES@ */];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(cachedFiles))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== cacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The kept copy first; the network only for what was never kept. The page
// is kept once, as the folder: index.html is the same page.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  if (url.pathname.endsWith("/index.html")) url.pathname = url.pathname.slice(0, -"index.html".length);
  event.respondWith(
    caches.open(cacheName).then((cache) =>
      cache.match(url.href, { ignoreSearch: true }).then((kept) => kept ?? fetch(event.request)),
    ),
  );
});
