// The text renderer's fonts in the browser: the font files the desktop build draws with (Debian's Noto and
// Roboto), served from the page's "fonts/" folder (Module.czFontBase overrides it) and loaded as FontFaces.
// What the menu needs is loaded before the game starts (a run dependency): Noto Sans and Roboto, and the small
// Arabic, Hebrew and Thai faces. The big ones (the CJK face, 16 MB; the italics) are fetched only when a text
// needs them (text_renderer.js asks); until one has arrived the browser draws those letters with a font of the
// system's own, and texts made after its arrival use ours. A face that cannot be loaded is logged and left to
// the same fallback, so a missing file never stops the game.
Module['czFonts'] = (function() {
  var LATIN = null;  // faces without a pattern are loaded at start
  var CJK = /[\u1100-\u11FF\u2E80-\u2FDF\u3000-\u303F\u3040-\u30FF\u3100-\u318F\u3200-\u9FFF\uA960-\uA97F\uAC00-\uD7FF\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFFEF]/;
  var faces = [
    {family: 'Noto Sans', file: 'NotoSans-Regular.ttf', weight: '400', style: 'normal', need: LATIN},
    {family: 'Noto Sans', file: 'NotoSans-Bold.ttf', weight: '700', style: 'normal', need: LATIN},
    {family: 'Noto Sans', file: 'NotoSans-Italic.ttf', weight: '400', style: 'italic', need: 'italic'},
    {family: 'Noto Sans', file: 'NotoSans-BoldItalic.ttf', weight: '700', style: 'italic', need: 'italic'},
    {family: 'Roboto', file: 'Roboto-Regular.ttf', weight: '400', style: 'normal', need: LATIN},
    {family: 'Roboto', file: 'Roboto-Bold.ttf', weight: '700', style: 'normal', need: LATIN},
    {family: 'Noto Sans Arabic', file: 'NotoSansArabic-Regular.ttf', weight: '400', style: 'normal', need: LATIN},
    {family: 'Noto Sans Arabic', file: 'NotoSansArabic-Bold.ttf', weight: '700', style: 'normal', need: LATIN},
    {family: 'Noto Sans Hebrew', file: 'NotoSansHebrew-Regular.ttf', weight: '400', style: 'normal', need: LATIN},
    {family: 'Noto Sans Hebrew', file: 'NotoSansHebrew-Bold.ttf', weight: '700', style: 'normal', need: LATIN},
    {family: 'Noto Sans Thai', file: 'NotoSansThai-Regular.ttf', weight: '400', style: 'normal', need: LATIN},
    {family: 'Noto Sans Thai', file: 'NotoSansThai-Bold.ttf', weight: '700', style: 'normal', need: LATIN},
    // Han in its simplified Chinese forms, as on the desktop; Hangul and kana are in it too. Bold is synthesised.
    {family: 'Noto Sans CJK SC', file: 'NotoSansCJKsc-Regular.otf', weight: '400', style: 'normal', need: CJK},
  ];
  // Families in the order a text looks for a letter: the chosen family first, then these, then the system's.
  var order = ['Noto Sans', 'Noto Sans Arabic', 'Noto Sans Hebrew', 'Noto Sans Thai', 'Noto Sans CJK SC'];
  var fonts = {faces: faces, order: order, ready: {}};

  fonts.has = function(family) {
    for (var i = 0; i < faces.length; ++i) if (faces[i].family.toLowerCase() === family.toLowerCase()) return true;
    return false;
  };

  // Starts loading one face; resolves when it is usable (or failed, logged).
  fonts.load = function(face) {
    if (face.promise) return face.promise;
    if (typeof FontFace !== 'function' || typeof document === 'undefined' || !document.fonts) {
      face.promise = Promise.resolve(false);
      return face.promise;
    }
    var base = Module['czFontBase'] || 'fonts/';
    var ff = new FontFace(face.family, 'url(' + base + face.file + ')', {weight: face.weight, style: face.style});
    face.promise = ff.load().then(function(loaded) {
      document.fonts.add(loaded);
      face.loaded = true;
      fonts.ready[face.family] = true;
      return true;
    }, function(e) {
      face.failed = true;
      console.warn('text: font ' + base + face.file + ' could not be loaded (' + e + '); the system\'s font is used');
      return false;
    });
    return face.promise;
  };

  // The faces a text of this style needs that are not loaded yet: started now, for the texts made after them.
  fonts.want = function(text, italic) {
    for (var i = 0; i < faces.length; ++i) {
      var f = faces[i];
      if (f.promise || !f.need) continue;
      if ((f.need === 'italic' && italic) || (f.need instanceof RegExp && f.need.test(text))) fonts.load(f);
    }
  };

  // A family takes part in a text once one of its faces is loaded; before that its letters come from the
  // system, in the measuring and the drawing alike.
  fonts.usable = function(family) { return fonts.ready[family] === true; };
  return fonts;
})();

Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function() {
  var fonts = Module['czFonts'];
  var waits = [];
  for (var i = 0; i < fonts.faces.length; ++i) {
    if (fonts.faces[i].need === null) waits.push(fonts.load(fonts.faces[i]));
  }
  if (!waits.length) return;
  addRunDependency('cz-fonts');
  Promise.all(waits).then(function() { removeRunDependency('cz-fonts'); });
});
