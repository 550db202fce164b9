// Facts of the system the game runs on: its kind and its language.
// Owns: reading the language from --lang or the locale variables, and naming the kinds. Not here: the
// network state (host.hpp, from the setting and the pack source).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::services {

enum class system_kind { android, ios, desktop };

// "android", "ios" or "desktop"; nullopt for anything else.
std::optional<system_kind> parse_system_kind(std::string_view name);
const char* system_kind_name(system_kind kind);

using env_reader = std::function<std::optional<std::string>(const char*)>;

// The two-letter code of a locale name ("de_DE.UTF-8" -> "de", "pt-BR" -> "pt"); nullopt for "C", "POSIX",
// their variants ("C.UTF-8") and anything whose language is not two letters.
std::optional<std::string> language_of_locale(std::string_view locale);

// --lang if given, else the first usable of LANGUAGE (a ':' list, first usable entry), LC_ALL,
// LC_MESSAGES, LANG; "en" when none is usable.
std::string system_language(std::string_view lang_flag, const env_reader& getenv);

}  // namespace engine::services
