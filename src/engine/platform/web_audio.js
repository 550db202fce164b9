// The page's side of web_audio_device.cpp: the AudioContext, the node that pulls our mixer, resuming on the
// first gesture (browsers insist) and suspending while the page is hidden.
mergeInto(LibraryManager.library, {
  $czAudio: {context: null, node: null, gestured: false},

  cz_web_audio_open__deps: ['$czAudio'],
  cz_web_audio_open: function(rate, blockFrames) {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    var ctx;
    try {
      ctx = new AC({sampleRate: rate, latencyHint: 'interactive'});
    } catch (err) {
      try { ctx = new AC(); } catch (err2) { return 0; }
    }
    var node = ctx.createScriptProcessor(blockFrames, 0, 2);
    node.onaudioprocess = function(e) {
      var out = e.outputBuffer;
      var n = out.length;
      var left = out.getChannelData(0), right = out.getChannelData(1);
      var ptr = _cz_web_audio_pull(n);
      if (!ptr) {
        left.fill(0);
        right.fill(0);
        return;
      }
      var base = ptr >> 2;
      var heap = HEAPF32;
      for (var i = 0; i < n; ++i) {
        left[i] = heap[base + 2 * i];
        right[i] = heap[base + 2 * i + 1];
      }
    };
    node.connect(ctx.destination);
    czAudio.context = ctx;
    czAudio.node = node;
    Module.czAudioGesture = function() {
      czAudio.gestured = true;
      if (ctx.state === 'suspended' && !document.hidden) ctx.resume();
    };
    czAudio.onVisibility = function() {
      if (document.hidden) ctx.suspend();
      else if (czAudio.gestured) ctx.resume();
    };
    document.addEventListener('visibilitychange', czAudio.onVisibility);
    Module.czAudioState = function() { return ctx.state; };
    return 1;
  },

  cz_web_audio_playing__deps: ['$czAudio'],
  cz_web_audio_playing: function() {
    return czAudio.context && czAudio.context.state === 'running' ? 1 : 0;
  },

  cz_web_audio_close__deps: ['$czAudio'],
  cz_web_audio_close: function() {
    if (!czAudio.context) return;
    document.removeEventListener('visibilitychange', czAudio.onVisibility);
    czAudio.node.disconnect();
    czAudio.context.close();
    czAudio.context = null;
    czAudio.node = null;
    Module.czAudioGesture = null;
  },
});
