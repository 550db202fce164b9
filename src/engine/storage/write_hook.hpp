// The one call every change to writable storage ends with, after the bytes are in their file.
// Owns: telling the platform that files changed. On the desktop the files are the disk itself, so nothing is
// done (write_hook.cpp); in the browser they live in memory and are copied into IndexedDB soon after, with a
// last copy when the page is hidden or closed (write_hook_web.cpp, write_hook.js, write_hook.pre.js).
// Not here: the writes themselves (storage.cpp, the voice-pack install, analytics).
#pragma once

namespace engine {

// Cheap and safe to call after every write: the browser's copy is debounced.
void after_data_write();

}  // namespace engine
