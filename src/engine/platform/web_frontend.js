// The page's side of web_frontend.cpp: the canvas, its size in device pixels, the pointer, key, visibility
// and history events queued for the next frame's pump, and putting the composed frame on the canvas.
mergeInto(LibraryManager.library, {
  $czFront: {
    canvas: null,
    ctx: null,
    queue: [],
    maxPixels: 0,
    askedFullscreen: false,
    // KeyboardEvent.key to the names the SDL front end gives (letters lower case).
    keyNames: {
      'Enter': 'Return', ' ': 'Space', 'ArrowLeft': 'Left', 'ArrowRight': 'Right', 'ArrowUp': 'Up',
      'ArrowDown': 'Down', 'Backspace': 'Backspace', 'Escape': 'Escape', 'Tab': 'Tab', 'Home': 'Home',
      'End': 'End', 'Delete': 'Delete', 'PageUp': 'PageUp', 'PageDown': 'PageDown',
    },
    keyName: function(e) {
      if (czFront.keyNames[e.key]) return czFront.keyNames[e.key];
      if (/^F[0-9]{1,2}$/.test(e.key)) return e.key;
      if (e.key.length === 1) return e.key.toLowerCase();
      return '';
    },
    // Canvas pixels of a pointer event.
    point: function(e) {
      var c = czFront.canvas;
      var r = c.getBoundingClientRect();
      var sx = r.width > 0 ? c.width / r.width : 1;
      var sy = r.height > 0 ? c.height / r.height : 1;
      return [(e.clientX - r.left) * sx, (e.clientY - r.top) * sy];
    },
    firstGesture: function() {
      if (czFront.askedFullscreen) return;
      czFront.askedFullscreen = true;
      var el = document.documentElement;
      var wants = !(Module.czArgs && Module.czArgs.indexOf('--no-fullscreen') >= 0);
      if (wants && el.requestFullscreen && !document.fullscreenElement) {
        try {
          var p = el.requestFullscreen({navigationUI: 'hide'});
          if (p && p.catch) p.catch(function() {});
        } catch (err) {}
      }
    },
  },

  cz_web_frontend_start__deps: ['$czFront'],
  cz_web_frontend_start: function(maxPixels) {
    var c = document.getElementById('canvas');
    czFront.canvas = c;
    czFront.ctx = c.getContext('2d', {alpha: false});
    czFront.maxPixels = maxPixels;
    var q = czFront.queue;
    c.addEventListener('pointerdown', function(e) {
      czFront.firstGesture();
      if (Module.czAudioGesture) Module.czAudioGesture();
      try { c.setPointerCapture(e.pointerId); } catch (err) {}
      var p = czFront.point(e);
      q.push([1, e.pointerId, p[0], p[1]]);
      e.preventDefault();
    });
    c.addEventListener('pointermove', function(e) {
      var events = e.getCoalescedEvents ? e.getCoalescedEvents() : [e];
      if (events.length === 0) events = [e];
      for (var i = 0; i < events.length; ++i) {
        var p = czFront.point(events[i]);
        q.push([2, e.pointerId, p[0], p[1]]);
      }
    });
    var up = function(e) {
      var p = czFront.point(e);
      q.push([3, e.pointerId, p[0], p[1]]);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    window.addEventListener('keydown', function(e) {
      if (Module.czAudioGesture) Module.czAudioGesture();
      var name = czFront.keyName(e);
      if (!name || e.repeat) return;
      q.push([4, 0, 0, 0, name]);
      if (name === 'Backspace' || name === 'Tab' || name === 'Space' || name.length > 1 && name !== 'F11' &&
          name !== 'F12' && name !== 'F5') e.preventDefault();
    });
    document.addEventListener('visibilitychange', function() {
      q.push([document.hidden ? 5 : 6, 0, 0, 0]);
    });
    // The browser's Back is the game's Back: one entry of our own stays on top of the history.
    if (window.history && history.pushState) {
      history.pushState({game: true}, '');
      window.addEventListener('popstate', function() {
        if (Module.czLeaving) return;
        q.push([7, 0, 0, 0]);
        history.pushState({game: true}, '');
      });
    }
  },

  cz_web_next_event__deps: ['$czFront'],
  cz_web_next_event: function(nums, text, textSize) {
    var e = czFront.queue.shift();
    if (!e) return 0;
    HEAPF64[(nums >> 3) + 0] = e[1];
    HEAPF64[(nums >> 3) + 1] = e[2];
    HEAPF64[(nums >> 3) + 2] = e[3];
    stringToUTF8(e[4] || '', text, textSize);
    return e[0];
  },

  cz_web_canvas_size__deps: ['$czFront'],
  cz_web_canvas_size: function(wOut, hOut) {
    var c = czFront.canvas;
    var cssW = Math.max(1, c.clientWidth || window.innerWidth);
    var cssH = Math.max(1, c.clientHeight || window.innerHeight);
    var ratio = window.devicePixelRatio || 1;
    var limit = Math.sqrt(czFront.maxPixels / (cssW * cssH));
    if (ratio > limit) ratio = limit;
    var w = Math.max(1, Math.round(cssW * ratio));
    var h = Math.max(1, Math.round(cssH * ratio));
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    }
    HEAP32[wOut >> 2] = w;
    HEAP32[hOut >> 2] = h;
  },

  cz_web_show__deps: ['$czFront'],
  cz_web_show: function(rgba, w, h) {
    var px = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    czFront.ctx.putImageData(new ImageData(px, w, h), 0, 0);
  },

  cz_web_is_fullscreen: function() { return document.fullscreenElement ? 1 : 0; },

  cz_web_now: function() { return Date.now() / 1000; },
});
