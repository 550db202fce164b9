// Fuzzes the ini parser with any text. Whatever it reads must write out as a file that reads back to the same
// content with no line skipped, and writing that again must give the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/ini.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const engine::ini doc = engine::ini::parse(in);
  const std::string text = doc.to_text();
  const engine::ini back = engine::ini::parse(text);
  if (!(back == doc) || back.skipped_lines() != 0) std::abort();
  if (back.to_text() != text) std::abort();
  for (const auto& sec : doc.sections())
    for (const auto& e : sec.entries) {
      if (back.read_string(sec.name, e.key, "") != e.value) std::abort();
      (void)back.read_real(sec.name, e.key, 0);
    }
  return 0;
}
