// Swapping two names in one step (Linux's renameat2 with RENAME_EXCHANGE), for installs that must never leave
// a mix of old and new. Where the file system or the platform has no such call (the browser's), it fails with
// errno ENOSYS and the caller takes its two-rename path.
#pragma once

namespace engine {

// 0 when `from` (in folder `from_dir`) and `to` (in `to_dir`) swapped places; -1 with errno set otherwise.
int rename_exchange_at(int from_dir, const char* from, int to_dir, const char* to);

}  // namespace engine
