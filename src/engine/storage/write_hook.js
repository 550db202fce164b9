// Copies the data folder (an IDBFS mount, see write_hook.pre.js) into IndexedDB after writes.
// Writes come in bursts (a part's two images and the placement file, then the stores), so a copy waits a
// moment for the burst to end; one copy at a time, and a write during a copy asks for one more after it.
// When the page is hidden or closed the waiting copy runs at once: a phone's browser may never show it again.
mergeInto(LibraryManager.library, {
  $czStorage__deps: ['$FS'],
  $czStorage: {
    DEBOUNCE_MS: 150,
    timer: null,
    running: false,
    again: false,
    dirty: false,
    sync: function() {
      if (czStorage.timer !== null) {
        clearTimeout(czStorage.timer);
        czStorage.timer = null;
      }
      if (!czStorage.dirty) return;
      if (czStorage.running) {
        czStorage.again = true;
        return;
      }
      czStorage.dirty = false;
      czStorage.running = true;
      FS.syncfs(false, function(err) {
        czStorage.running = false;
        if (err) {
          // The files are still in memory: keep them dirty, so the next write or the page's hiding tries again.
          czStorage.dirty = true;
          console.warn('storage: copying the data folder into IndexedDB failed: ' + err);
        }
        if (czStorage.again) {
          czStorage.again = false;
          czStorage.dirty = true;
          czStorage.sync();
        }
        if (Module['czStorageSynced']) Module['czStorageSynced'](err || null);
      });
    },
    schedule: function() {
      czStorage.dirty = true;
      if (czStorage.timer === null) czStorage.timer = setTimeout(czStorage.sync, czStorage.DEBOUNCE_MS);
    },
  },
  cz_storage_written__deps: ['$czStorage'],
  cz_storage_written__sig: 'v',
  cz_storage_written: function() {
    czStorage.schedule();
    if (!czStorage.listening && typeof window !== 'undefined') {
      czStorage.listening = true;
      var now = function() { czStorage.sync(); };
      window.addEventListener('pagehide', now);
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') now();
      });
    }
  },
});
