// Fuzz target: PNG decoding of arbitrary bytes must refuse or decode, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "engine/gfx/png_io.hpp"
#include "engine/runtime/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::log_set_stderr(false);
    return true;
  }();
  (void)quiet;
  engine::gfx::pixmap out;
  if (engine::gfx::png_decode(data, size, out, "fuzz")) {
    // Touch every pixel so a short buffer would show under ASan.
    volatile uint32_t sum = 0;
    for (uint8_t b : out.px) sum = sum + b;
  }
  return 0;
}
