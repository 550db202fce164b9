// The page's half of text_renderer_web.cpp: lays out and draws one text with the canvas's own text machinery,
// which shapes every script the game speaks (Arabic joining, Thai marks, Hangul, Han) and orders mixed
// directions within a line. Lines are broken here: at spaces, and inside Thai, Chinese and Japanese between the
// words that Intl.Segmenter finds (between characters where it is missing). Each renderer has a numbered layout.
// Ink is white with straight alpha; the box holds the logical lines and any overhanging ink, as on the desktop.
mergeInto(LibraryManager.library, {
  $czText: {
    next: 1,
    layouts: {},
    ctx: null,
    segmenter: undefined,
    HEAVY_STROKE: 0.06,
    // The patterns are made on first use: the library's objects are copied into the page as source text, and
    // a regular expression kept as a field would not survive that.
    re: function() {
      if (!czText.patterns) {
        var noSpace = '\\u0E00-\\u0EFF\\u1000-\\u109F\\u1780-\\u17FF\\u2E80-\\u2FDF\\u3000-\\u303F\\u3040-\\u30FF' +
            '\\u3100-\\u312F\\u31A0-\\u31FF\\u3400-\\u4DBF\\u4E00-\\u9FFF\\uF900-\\uFAFF\\uFF00-\\uFFEF';
        czText.patterns = {
          // Letters of scripts written without spaces between words: a line may break between their words.
          noSpace: new RegExp('[' + noSpace + ']'),
          pieces: new RegExp('\\s+|[' + noSpace + ']|[^\\s' + noSpace + ']+', 'g'),
          rtlLetter: /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/,
          letter: /\p{L}/u,
          wordLike: /[\p{L}\p{N}]/u,
          space: /^\s+$/,
          trailingSpace: /\s+$/,
        };
      }
      return czText.patterns;
    },

    context: function() {
      if (!czText.ctx) {
        var canvas = typeof document !== 'undefined' ? document.createElement('canvas') : new OffscreenCanvas(1, 1);
        czText.ctx = canvas.getContext('2d', {willReadFrequently: true});
      }
      return czText.ctx;
    },

    fontString: function(size, style, family) {
      var fonts = Module['czFonts'];
      var families = [];
      var add = function(f) {
        if (f && families.indexOf(f) < 0 && (!fonts || fonts.usable(f))) families.push(f);
      };
      add(family);
      if (fonts) fonts.order.forEach(add);
      var list = families.map(function(f) { return '"' + f + '"'; }).concat(['sans-serif']).join(', ');
      return ((style & 8) ? 'italic ' : '') + ((style & 1) ? 'bold ' : '') + size + 'px ' + list;
    },

    // The text cut into pieces a line may break between: [{text, start, space, word}].
    segments: function(text) {
      var out = [];
      if (czText.segmenter === undefined) {
        czText.segmenter = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, {granularity: 'word'}) : null;
      }
      if (czText.segmenter) {
        for (var s of czText.segmenter.segment(text)) {
          out.push({text: s.segment, start: s.index, space: czText.re().space.test(s.segment), word: czText.re().wordLike.test(s.segment)});
        }
        return out;
      }
      // Without a segmenter: runs of spaces, single letters of the scripts without spaces, and the rest.
      var re = czText.re().pieces;
      re.lastIndex = 0;
      var m;
      while ((m = re.exec(text)) !== null) {
        out.push({text: m[0], start: m.index, space: czText.re().space.test(m[0]), word: czText.re().wordLike.test(m[0])});
      }
      return out;
    },

    // May a line end before piece i? After spaces; and between the words of a script without spaces (never
    // before a mark of punctuation, which stays with the word before it).
    breakBefore: function(pieces, i) {
      var prev = pieces[i - 1], cur = pieces[i];
      if (cur.space) return false;
      if (prev.space) return true;
      if (!cur.word) return false;
      return czText.re().noSpace.test(cur.text.charAt(0)) || czText.re().noSpace.test(prev.text.charAt(prev.text.length - 1));
    },

    // One paragraph into lines no wider than maxWidth (0: one line); a piece wider than that stays whole.
    wrap: function(ctx, para, offset, maxWidth) {
      if (maxWidth <= 0 || para.length === 0) return [{text: para, start: offset}];
      var pieces = czText.segments(para);
      var lines = [];
      var lineStart = 0;   // piece index where the line starts
      var lastBreak = -1;  // piece index of the last place the line may end before
      var width = function(from, to) {
        var t = '';
        for (var k = from; k < to; ++k) t += pieces[k].text;
        return ctx.measureText(t.replace(czText.re().trailingSpace, '')).width;
      };
      var emit = function(from, to) {
        var t = '';
        for (var k = from; k < to; ++k) t += pieces[k].text;
        lines.push({text: t.replace(czText.re().trailingSpace, ''), start: offset + pieces[from].start});
      };
      for (var i = 0; i < pieces.length; ++i) {
        if (i > lineStart && czText.breakBefore(pieces, i)) lastBreak = i;
        if (pieces[i].space) continue;
        if (width(lineStart, i + 1) > maxWidth && lastBreak > lineStart) {
          emit(lineStart, lastBreak);
          lineStart = lastBreak;
          lastBreak = -1;
        }
      }
      emit(lineStart, pieces.length);
      return lines;
    },

    layout: function(text, size, style, maxWidth, family) {
      var fonts = Module['czFonts'];
      if (fonts) fonts.want(text, (style & 8) !== 0);
      var ctx = czText.context();
      var font = czText.fontString(size, style, family);
      ctx.font = font;
      ctx.textAlign = 'left';
      ctx.textBaseline = 'alphabetic';
      var heavy = (style & 2) !== 0;
      var stroke = heavy ? size * czText.HEAVY_STROKE : 0;
      // The stroke grows the ink by half its width on every side, plus a pixel of anti-aliasing.
      var pad = heavy ? Math.ceil(stroke / 2) + 1 : 0;
      var wrapWidth = maxWidth > 0 ? Math.max(1, maxWidth - 2 * pad) : 0;

      // Paragraphs take their direction from their first letter; one without letters keeps the one before.
      var lines = [];
      var rtl = false, firstRtl = null;
      var offset = 0;
      text.split('\n').forEach(function(para) {
        for (var ch of para) {
          if (czText.re().letter.test(ch)) {
            rtl = czText.re().rtlLetter.test(ch);
            break;
          }
        }
        if (firstRtl === null) firstRtl = rtl;
        ctx.direction = rtl ? 'rtl' : 'ltr';
        czText.wrap(ctx, para, offset, wrapWidth).forEach(function(l) {
          l.rtl = rtl;
          l.m = ctx.measureText(l.text);
          lines.push(l);
        });
        offset += para.length + 1;
      });
      ctx.direction = 'ltr';
      var ref = ctx.measureText('Hg');
      var ascent = ref.fontBoundingBoxAscent !== undefined ? ref.fontBoundingBoxAscent : size * 0.8;
      var descent = ref.fontBoundingBoxDescent !== undefined ? ref.fontBoundingBoxDescent : size * 0.25;
      var lineHeight = Math.ceil(ascent + descent);

      var logicalWidth = 0;
      lines.forEach(function(l) { logicalWidth = Math.max(logicalWidth, l.m.width); });
      var left = 0, top = 0, right = Math.ceil(logicalWidth), bottom = lineHeight * lines.length;
      var inked = false;
      var centred = (style & 4) !== 0;
      lines.forEach(function(l, i) {
        // Centred lines sit in the middle; the others start at their paragraph's side.
        l.x = centred ? (logicalWidth - l.m.width) / 2 : (l.rtl ? logicalWidth - l.m.width : 0);
        l.baseline = i * lineHeight + ascent;
        if (l.text.length === 0 || l.m.actualBoundingBoxRight + l.m.actualBoundingBoxLeft <= 0) return;
        inked = true;
        left = Math.min(left, Math.floor(l.x - l.m.actualBoundingBoxLeft));
        right = Math.max(right, Math.ceil(l.x + l.m.actualBoundingBoxRight));
        top = Math.min(top, Math.floor(l.baseline - l.m.actualBoundingBoxAscent));
        bottom = Math.max(bottom, Math.ceil(l.baseline + l.m.actualBoundingBoxDescent));
      });
      var empty = logicalWidth <= 0 && !inked;
      return {
        text: text, font: font, size: size, style: style, stroke: stroke, lines: lines, lineHeight: lineHeight,
        layoutX: pad - left, layoutY: pad - top,
        width: empty ? 0 : right - left + 2 * pad, height: bottom - top + 2 * pad,
        logicalWidth: Math.round(logicalWidth), logicalHeight: lineHeight * lines.length,
        rtl: firstRtl === true,
      };
    },
  },

  cz_text_new__deps: ['$czText'],
  cz_text_new__sig: 'i',
  cz_text_new: function() { return czText.next++; },

  cz_text_free__deps: ['$czText'],
  cz_text_free__sig: 'vi',
  cz_text_free: function(id) { delete czText.layouts[id]; },

  cz_text_has_family__sig: 'ii',
  cz_text_has_family: function(family) {
    var fonts = Module['czFonts'];
    return fonts && fonts.has(UTF8ToString(family)) ? 1 : 0;
  },

  // Lays out and writes eight numbers at out: width, height, layout x, layout y, logical width and height,
  // line count, right to left.
  cz_text_layout__deps: ['$czText'],
  cz_text_layout__sig: 'viiiiiii',
  cz_text_layout: function(id, text, size, style, maxWidth, family, out) {
    var l = czText.layout(UTF8ToString(text), size, style, maxWidth, UTF8ToString(family));
    czText.layouts[id] = l;
    var v = [l.width, l.height, l.layoutX, l.layoutY, l.logicalWidth, l.logicalHeight, l.lines.length, l.rtl ? 1 : 0];
    for (var i = 0; i < v.length; ++i) HEAP32[(out >> 2) + i] = v[i];
  },

  cz_text_draw__deps: ['$czText'],
  cz_text_draw__sig: 'viiii',
  cz_text_draw: function(id, rgba, width, height) {
    var l = czText.layouts[id];
    if (!l || width <= 0 || height <= 0) return;
    var ctx = czText.context();
    var canvas = ctx.canvas;
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, width, height);
    ctx.font = l.font;  // a resize resets the context's state
    ctx.textAlign = 'left';
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = '#ffffff';
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = l.stroke;
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    var underline = (l.style & 16) !== 0;
    var thickness = Math.max(1, Math.round(l.size / 16));
    l.lines.forEach(function(line) {
      var x = l.layoutX + line.x, y = l.layoutY + line.baseline;
      ctx.direction = line.rtl ? 'rtl' : 'ltr';
      ctx.fillText(line.text, x, y);
      if (l.stroke > 0) ctx.strokeText(line.text, x, y);
      if (underline && line.m.width > 0) {
        var grow = l.stroke / 2;
        ctx.fillRect(x - grow, y + Math.round(l.size * 0.1) - grow, line.m.width + 2 * grow, thickness + 2 * grow);
      }
    });
    ctx.direction = 'ltr';
    var pixels = ctx.getImageData(0, 0, width, height).data;
    // White ink: every pixel white, its coverage in alpha, so filtering never pulls a dark fringe in.
    for (var i = 0; i < pixels.length; i += 4) {
      pixels[i] = 255;
      pixels[i + 1] = 255;
      pixels[i + 2] = 255;
    }
    HEAPU8.set(pixels, rgba);
  },

  // The leading edge, within the box, of the character that starts at byte `index` of the UTF-8 text.
  cz_text_cursor_x__deps: ['$czText'],
  cz_text_cursor_x__sig: 'iii',
  cz_text_cursor_x: function(id, index) {
    var l = czText.layouts[id];
    if (!l) return 0;
    var at = 0, bytes = 0;
    for (var ch of l.text) {
      if (bytes >= index) break;
      var c = ch.codePointAt(0);
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
      at += ch.length;
    }
    var line = l.lines[0];
    for (var i = 0; i < l.lines.length; ++i) if (l.lines[i].start <= at) line = l.lines[i];
    var ctx = czText.context();
    ctx.font = l.font;
    ctx.direction = line.rtl ? 'rtl' : 'ltr';
    var before = ctx.measureText(line.text.substring(0, Math.max(0, Math.min(line.text.length, at - line.start)))).width;
    ctx.direction = 'ltr';
    return Math.round(l.layoutX + (line.rtl ? line.x + line.m.width - before : line.x + before));
  },
});
