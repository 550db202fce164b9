// The page's half of http_fetch_web.cpp: one fetch() per request, its body read as a stream into a queue that
// the game's background task empties. Requests are numbered from 1; a number is forgotten at cz_fetch_end.
mergeInto(LibraryManager.library, {
  $czFetch: {
    next: 1,
    requests: {},
  },

  cz_fetch_start__deps: ['$czFetch'],
  cz_fetch_start__sig: 'iid',
  cz_fetch_start: function(url, maxBytes) {
    if (typeof fetch !== 'function' || typeof AbortController !== 'function') return 0;
    var id = czFetch.next++;
    var r = {state: 0, http: 0, detail: '', queue: [], offset: 0, received: 0, controller: new AbortController()};
    czFetch.requests[id] = r;
    var fail = function(why) {
      if (r.state === 0) {
        r.state = 2;
        r.detail = why;
      }
    };
    fetch(UTF8ToString(url), {signal: r.controller.signal, redirect: 'follow', credentials: 'same-origin'})
      .then(function(response) {
        r.http = response.status;
        if (!response.ok) {
          fail('HTTP ' + response.status);
          r.controller.abort();
          return;
        }
        // A body announced larger than the bound is refused before it comes (when it is sent as it is stored).
        var length = Number(response.headers.get('Content-Length'));
        if (!response.headers.get('Content-Encoding') && length > maxBytes) {
          fail('too_large');
          r.controller.abort();
          return;
        }
        if (!response.body || !response.body.getReader) {
          return response.arrayBuffer().then(function(all) {
            r.queue.push(new Uint8Array(all));
            r.received += all.byteLength;
            if (r.state === 0) r.state = 1;
          });
        }
        var reader = response.body.getReader();
        var pump = function() {
          return reader.read().then(function(step) {
            if (r.state !== 0) return;
            if (step.done) {
              r.state = 1;
              return;
            }
            r.received += step.value.byteLength;
            if (r.received > maxBytes) {
              fail('too_large');
              r.controller.abort();
              return;
            }
            r.queue.push(step.value);
            return pump();
          });
        };
        return pump();
      })
      .catch(function(e) {
        fail(e && e.name === 'AbortError' ? 'cancelled' : 'network error: ' + (e && e.message ? e.message : e));
      });
    return id;
  },

  cz_fetch_state__deps: ['$czFetch'],
  cz_fetch_state__sig: 'ii',
  cz_fetch_state: function(id) {
    var r = czFetch.requests[id];
    if (!r) return 2;
    // Done only once everything queued has been taken.
    if (r.state === 1 && r.queue.length > 0) return 0;
    return r.state;
  },

  cz_fetch_take__deps: ['$czFetch'],
  cz_fetch_take__sig: 'iiii',
  cz_fetch_take: function(id, out, size) {
    var r = czFetch.requests[id];
    var copied = 0;
    while (r && r.queue.length > 0 && copied < size) {
      var chunk = r.queue[0];
      var n = Math.min(size - copied, chunk.byteLength - r.offset);
      HEAPU8.set(chunk.subarray(r.offset, r.offset + n), out + copied);
      copied += n;
      r.offset += n;
      if (r.offset === chunk.byteLength) {
        r.queue.shift();
        r.offset = 0;
      }
    }
    return copied;
  },

  cz_fetch_http_status__deps: ['$czFetch'],
  cz_fetch_http_status__sig: 'ii',
  cz_fetch_http_status: function(id) {
    var r = czFetch.requests[id];
    return r ? r.http : 0;
  },

  cz_fetch_detail__deps: ['$czFetch'],
  cz_fetch_detail__sig: 'iiii',
  cz_fetch_detail: function(id, out, size) {
    var r = czFetch.requests[id];
    return stringToUTF8(r ? r.detail : 'unknown request', out, size);
  },

  cz_fetch_cancel__deps: ['$czFetch'],
  cz_fetch_cancel__sig: 'vi',
  cz_fetch_cancel: function(id) {
    var r = czFetch.requests[id];
    if (!r) return;
    if (r.state === 0) {
      r.state = 2;
      r.detail = 'cancelled';
    }
    r.queue = [];
    r.controller.abort();
  },

  cz_fetch_end__deps: ['$czFetch', 'cz_fetch_cancel'],
  cz_fetch_end__sig: 'vi',
  cz_fetch_end: function(id) {
    _cz_fetch_cancel(id);
    delete czFetch.requests[id];
  },

  // A location without a scheme is on the page's own server ("packs" -> "https://host/game/packs"); one with
  // a scheme is left as it is, for the caller to accept (http, https) or refuse.
  cz_page_address__deps: ['malloc'],
  cz_page_address__sig: 'ii',
  cz_page_address: function(location) {
    var text = UTF8ToString(location);
    if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(text)) return 0;
    var base = typeof document !== 'undefined' ? document.baseURI : self.location.href;
    var resolved;
    try {
      resolved = new URL(text, base).href;
    } catch (e) {
      return 0;
    }
    var size = lengthBytesUTF8(resolved) + 1;
    var out = _malloc(size);
    if (out) stringToUTF8(resolved, out, size);
    return out;
  },
});
