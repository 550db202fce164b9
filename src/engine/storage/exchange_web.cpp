// The browser's file system has no exchange: callers fall back to two renames.
#include <cerrno>

#include "engine/storage/exchange.hpp"

namespace engine {

int rename_exchange_at(int, const char*, int, const char*) {
  errno = ENOSYS;
  return -1;
}

}  // namespace engine
