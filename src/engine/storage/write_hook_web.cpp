// The browser's form of write_hook.hpp: the data folder is an IDBFS mount, kept in memory; each write asks the
// page to copy it into IndexedDB (write_hook.js debounces and never runs two copies at once).
#include "engine/storage/write_hook.hpp"

extern "C" void cz_storage_written();

namespace engine {

void after_data_write() { cz_storage_written(); }

}  // namespace engine
