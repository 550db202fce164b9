// Fuzzes the remote-configuration parsers: the fetched JSON object and the "name;default;..." list.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/runtime/log.hpp"
#include "engine/services/remote_config.hpp"

// Gives the same bytes to both parsers and aborts when a result breaks its limits. Refused JSON
// skips only the first group of checks; the defaults list is checked on every input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::log_set_stderr(false);
    return true;
  }();
  (void)quiet;
  using namespace engine::services;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto values = parse_remote_config(text)) {
    if (values->size() > MAX_CONFIG_NAMES) std::abort();
    for (const auto& [name, value] : *values) {
      if (name.empty() || name.size() > MAX_CONFIG_NAME_CHARS) std::abort();
      // get_if yields null for a value that isn't text, so only strings are measured.
      if (const auto* s = std::get_if<std::string>(&value); s && s->size() > MAX_CONFIG_TEXT_CHARS) std::abort();
    }
  }
  const auto defaults = parse_config_defaults(text);
  if (defaults.size() > MAX_CONFIG_NAMES) std::abort();
  for (const auto& [name, value] : defaults) {
    // A semicolon left inside a field would mean the list was split wrongly; an empty value is
    // accepted, an empty name is not.
    if (name.empty() || name.find(';') != std::string::npos || value.find(';') != std::string::npos) std::abort();
  }
  return 0;
}
