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

// The kept copy first; the network only for what was never kept.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(cacheName).then((cache) =>
      cache.match(event.request, { ignoreSearch: true }).then((kept) => kept ?? fetch(event.request)),
    ),
  );
});
