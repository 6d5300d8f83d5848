// Keeps the page playable offline after the first visit: every file the page fetched from its
// own origin is kept, and served from there when the network is gone. The network comes first
// while there is one, so a new build is never mixed with an old one.
const CACHE = 'starhop';
const SHELL = ['./', 'index.html', 'starhop.js', 'starhop.wasm', 'starhop.worker.js', 'starhop.data',
  'manifest.webmanifest', 'icon.svg', 'icon-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true}).then((cached) => cached ||
      new Response('offline, and not kept from an earlier visit', {status: 503}))));
});
