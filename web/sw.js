// The page's service worker: it keeps the site (the page, the program, the
// demo issue, the icons) in the browser's cache, so that the page opens and
// runs offline after its first visit. The network comes first, so a rebuilt
// site is what an online visit gets; the kept copy answers when the
// network does not.
'use strict';

const kCache = 'zelto-site';
const kSite = ['./', 'index.html', 'page.js', 'page.css', 'zelto.js', 'zelto.wasm', 'zelto3.dat', 'tour.script',
  'manifest.webmanifest', 'icon-32.png', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kSite)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    // What the site sent is kept for the next offline visit.
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: request.mode === 'navigate' }).then((kept) => {
    if (kept) return kept;
    // The page by another address of it (a fragment, a query).
    if (request.mode === 'navigate') return caches.match('index.html');
    return Response.error();
  })));
});
