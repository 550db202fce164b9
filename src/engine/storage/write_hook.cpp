// The desktop's form of write_hook.hpp: every write is already durable (fsync and a synced folder).
#include "engine/storage/write_hook.hpp"

namespace engine {

void after_data_write() {}

}  // namespace engine
