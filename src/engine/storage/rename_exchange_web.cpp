// The browser's form of rename_exchange.hpp: its file system has no exchange. The answers are those of a
// Linux file system without it, so callers take their two-rename path (ENOENT first, as renameat2 gives it).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/storage/rename_exchange.hpp"

namespace engine {

int rename_exchange(int from_dir, const char* from, int to_dir, const char* to) {
  struct stat st {};
  if (::fstatat(from_dir, from, &st, AT_SYMLINK_NOFOLLOW) != 0 || ::fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    errno = ENOENT;
    return -1;
  }
  errno = ENOSYS;
  return -1;
}

}  // namespace engine
