/*
 * Swaps two directory entries in one atomic step through renameat2, passing its result straight
 * back.
 */
#include "engine/storage/exchange.hpp"

#include <fcntl.h>
#include <stdio.h>

namespace engine {

int rename_exchange_at(int from_dir, const char* from, int to_dir, const char* to) {
  return ::renameat2(from_dir, from, to_dir, to, RENAME_EXCHANGE);
}

}  // namespace engine
