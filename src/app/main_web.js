// The page's side of main_web.cpp: where the voice packs are served, whether the second asset package is in,
// the test hook (window.crayonzoo) and leaving the page when the game ends.
mergeInto(LibraryManager.library, {
  cz_web_pack_source: function(out, size) {
    var base = new URL('packs', document.baseURI || window.location.href).href;
    stringToUTF8(base, out, size);
  },

  cz_web_rest_loaded: function() { return Module.czRestLoaded ? 1 : 0; },

  cz_web_report: function(frames, scene, stepMs) {
    var hook = window.crayonzoo || (window.crayonzoo = {});
    hook.frames = frames;
    hook.stepMs = stepMs;
    var name = UTF8ToString(scene);
    // Also on the page's root element, for tools that read the DOM only (a headless --dump-dom).
    if (name !== hook.scene || frames % 30 === 0) {
      document.documentElement.dataset.scene = name;
      document.documentElement.dataset.frames = String(frames);
      document.documentElement.dataset.restLoaded = hook.restLoaded ? 'yes' : 'no';
    }
    hook.scene = name;
    if (!hook.firstFrameAt && hook.scene) {
      hook.firstFrameAt = performance.now();
      if (Module.czFirstFrame) Module.czFirstFrame(hook);
    }
  },

  cz_web_leave: function(status) {
    var hook = window.crayonzoo || (window.crayonzoo = {});
    hook.exited = status;
    Module.czLeaving = true;
    if (window.history && history.length > 2) history.go(-2);
  },
});
