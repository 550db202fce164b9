// Fuzzes the protected key-value store's decoder with bytes from disk.
// A whole file must never crash the decoder; behind the integrity check (which random bytes cannot pass) the
// entry parser is fuzzed directly, and whatever it accepts must encode back to exactly the same bytes and pass
// a round trip through the whole-file form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/store.hpp"
// The game's key, so the corpus (the game's own stores) passes the check and reaches the entries.
#include "game/build_settings.hpp"

namespace {
constexpr std::string_view KEY = game::build_settings::STORE_KEY;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (auto m = engine::kv_decode(in, KEY)) {
    // Only a file we wrote passes the check; it must be canonical too.
    if (engine::kv_encode(*m, KEY) != std::string(in)) std::abort();
  }
  if (auto m = engine::kv_decode_entries(in)) {
    // Compared as bytes: a NaN read back is not equal to itself as a value.
    if (engine::kv_encode_entries(*m) != in) std::abort();
    if (const auto file = engine::kv_encode(*m, KEY)) {
      const auto back = engine::kv_decode(*file, KEY);
      if (!back || engine::kv_encode_entries(*back) != in) std::abort();
    }
  }
  return 0;
}
