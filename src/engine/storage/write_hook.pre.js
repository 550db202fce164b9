// Before the game starts: the data folder is mounted on IndexedDB and what an earlier visit saved is read
// back into it, so the stores and the child's pictures are there when the boot reads them. Without IndexedDB
// (a private window of some browsers) the game still runs, with a data folder that lasts as long as the tab.
// The folder is the web program's data folder, "/data" (src/app/main_web.cpp); Module.czDataRoot overrides it.
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function() {
  var root = Module['czDataRoot'] || '/data';
  FS.mkdirTree(root);
  if (typeof indexedDB === 'undefined') {
    console.warn('storage: no IndexedDB here; saved work lasts only while the page is open');
    return;
  }
  try {
    FS.mount(IDBFS, {}, root);
  } catch (e) {
    console.warn('storage: cannot mount IndexedDB on ' + root + ': ' + e);
    return;
  }
  addRunDependency('cz-storage');
  FS.syncfs(true, function(err) {
    if (err) console.warn('storage: reading the saved data from IndexedDB failed: ' + err);
    removeRunDependency('cz-storage');
  });
});
