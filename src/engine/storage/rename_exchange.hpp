// Swapping two names in one step, so a reader sees the old folder or the new one and never neither.
// Owns: the one system call that does it (Linux's renameat2 with RENAME_EXCHANGE, rename_exchange.cpp) and its
// stand-in where there is none (the browser's file system, rename_exchange_web.cpp). Not here: what the caller
// does without it (pack_download.cpp moves the old folder aside first).
#pragma once

namespace engine {

// As renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE): 0, or -1 with errno; ENOENT when a name is missing,
// EINVAL or ENOSYS when the file system cannot exchange.
int rename_exchange(int from_dir, const char* from, int to_dir, const char* to);

}  // namespace engine
