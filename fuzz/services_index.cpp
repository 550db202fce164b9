// Fuzzes the voice-pack index and the installed-pack manifest: any bytes parse or are refused, and whatever is
// kept names only safe files within the bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_index.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::log_set_stderr(false);
    return true;
  }();
  (void)quiet;
  using namespace engine::services;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto index = parse_pack_index(text, "fuzz")) {
    if (index->packs.size() > MAX_PACKS) std::abort();
    for (const pack_entry& p : index->packs) {
      if (!is_safe_relative_name(p.name) || p.files.size() > MAX_FILES_PER_PACK) std::abort();
      if (p.total_size() > MAX_PACK_BYTES) std::abort();
      for (const pack_file& f : p.files) {
        if (!is_safe_relative_name(f.name) || f.size > MAX_FILE_BYTES || f.sha256.size() != 64) std::abort();
      }
      // A kept pack survives its own manifest unchanged.
      const auto back = parse_manifest(manifest_json(p));
      if (!back || back->name != p.name || back->files.size() != p.files.size()) std::abort();
    }
  }
  (void)parse_manifest(text);
  return 0;
}
