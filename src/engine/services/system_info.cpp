/*
 * Turns names given as text into a system kind or a two-letter language code. The language search
 * takes the flag first and then the locale variables, passing each candidate through the same
 * locale parser, and ends at the first code that parser accepts. Nothing is kept between calls.
 */
#include "engine/services/system_info.hpp"

#include <cctype>

namespace engine::services {

std::optional<system_kind> parse_system_kind(std::string_view name) {
  if (name == "android") return system_kind::android;
  if (name == "ios") return system_kind::ios;
  if (name == "desktop") return system_kind::desktop;
  return std::nullopt;
}

const char* system_kind_name(system_kind kind) {
  switch (kind) {
    case system_kind::ios: return "ios";
    case system_kind::desktop: return "desktop";
    default: return "android";
  }
}

std::optional<std::string> language_of_locale(std::string_view locale) {
  // The language is what stands before the territory, the codeset and the modifier: ll_TT.codeset@mod.
  const size_t end = locale.find_first_of("_-.@");
  // Without a separator end is npos and substr takes the whole name.
  const std::string_view lang = locale.substr(0, end);
  if (lang.size() != 2) return std::nullopt;  // also "C" and "POSIX"
  std::string out;
  for (char c : lang) {
    // The cast matters: isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string system_language(std::string_view lang_flag, const env_reader& getenv) {
  // An unusable flag, such as "english", falls through to the variables.
  if (!lang_flag.empty()) {
    if (auto l = language_of_locale(lang_flag)) return *l;
  }
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    // An empty reader makes each variable count as unset, which ends in "en".
    const auto value = getenv ? getenv(var) : std::nullopt;
    if (!value) continue;
    std::string_view rest = *value;
    // "C:pt_BR:en" refuses "C", then returns "pt"; empty entries are passed over.
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      if (auto l = language_of_locale(rest.substr(0, colon))) return *l;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return "en";
}

}  // namespace engine::services
