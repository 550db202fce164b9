// Linux's form of rename_exchange.hpp.
#include "engine/storage/rename_exchange.hpp"

#include <fcntl.h>
#include <stdio.h>

namespace engine {

int rename_exchange(int from_dir, const char* from, int to_dir, const char* to) {
  return ::renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE);
}

}  // namespace engine
