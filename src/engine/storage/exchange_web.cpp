// The browser's file system has no exchange: callers fall back to two renames. A missing name answers ENOENT,
// as renameat2 does, so a first install takes the one plain rename instead of moving nothing aside.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/storage/exchange.hpp"

namespace engine {

int rename_exchange_at(int from_dir, const char* from, int to_dir, const char* to) {
  struct stat st {};
  if (::fstatat(from_dir, from, &st, AT_SYMLINK_NOFOLLOW) != 0 || ::fstatat(to_dir, to, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    errno = ENOENT;
    return -1;
  }
  errno = ENOSYS;
  return -1;
}

}  // namespace engine
