// Crayon Zoo's service worker: keeps the app (page, program, both asset packages) for playing offline, and
// every voice-pack file the game downloads, so a pack once fetched stays playable without a connection.
// The cache is named after the build, so a new build replaces the old app whole.
'use strict';
const BUILD = '__CZ_BUILD__';
const APP_CACHE = 'crayonzoo-app-' + BUILD;
const PACK_CACHE = 'crayonzoo-packs';
const SHELL = __CZ_SHELL__;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(APP_CACHE).then((c) => c.addAll(SHELL.concat(['./']))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((n) => n.startsWith('crayonzoo-app-') && n !== APP_CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

function isPackRequest(url) {
  return url.origin === self.location.origin && url.pathname.indexOf('/packs/') >= 0;
}

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  if (isPackRequest(url)) {
    // The pack index is asked for afresh when there is a connection (new packs appear); pack files never
    // change under one name, so the kept copy is used first. Only whole, good answers are kept.
    const fresh = url.pathname.endsWith('/index.json');
    event.respondWith(caches.open(PACK_CACHE).then(async (cache) => {
      const kept = await cache.match(req);
      if (kept && !fresh) return kept;
      try {
        const answer = await fetch(req);
        if (answer.ok && answer.status === 200) cache.put(req, answer.clone());
        return answer;
      } catch (e) {
        if (kept) return kept;
        throw e;
      }
    }));
    return;
  }
  // The app: from the cache of this build, else from the network (and kept).
  event.respondWith(caches.open(APP_CACHE).then(async (cache) => {
    const kept = await cache.match(req, {ignoreSearch: url.pathname.endsWith('/') || url.pathname.endsWith('.html')});
    if (kept) return kept;
    const answer = await fetch(req);
    // The fonts too, as the texts first need them (the big CJK face only once a text asked for it).
    const font = url.pathname.indexOf('/fonts/') >= 0;
    if (answer.ok && answer.status === 200 && (font || SHELL.some((n) => url.pathname.endsWith('/' + n)))) {
      cache.put(req, answer.clone());
    }
    return answer;
  }));
});
