// Data of the interface texts (text_tables.cpp): codes, keys and texts of the twenty languages.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

inline constexpr std::size_t LOC_KEY_COUNT = 11;
inline constexpr std::size_t LOC_LANGUAGE_COUNT = 20;

struct loc_language {
  std::string_view code;  // two lower-case letters
  std::array<std::string_view, LOC_KEY_COUNT> texts;  // in the order of LOC_KEYS
};

// A long text of get_text(): its English text and its translations by language code.
struct loc_paragraph {
  std::string_view key;
  std::string_view english;
  std::vector<std::pair<std::string_view, std::string_view>> texts;  // (code, text)
};

extern const std::array<std::string_view, LOC_KEY_COUNT> LOC_KEYS;
extern const std::array<loc_language, LOC_LANGUAGE_COUNT> LOC_TEXTS;
extern const std::vector<loc_paragraph> LOC_PARAGRAPHS;

}  // namespace game
