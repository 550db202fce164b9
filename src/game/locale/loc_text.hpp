// Choosing the interface texts of a language, and the text look-ups the screens call.
// Owns: filling the parallel lists `loc_key` / `loc_val` (kept by the services host), `ums_get_loc_text`,
// `get_text`. Not here: the texts themselves (text_tables.cpp), rendering them (text_image.hpp).
// Any code outside the twenty, "XX" (no language chosen yet) included, is served in English.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/locale/text_tables.hpp"

namespace game {

struct game_globals;

inline constexpr std::string_view UNDEFINED_STRING = "Undefined string!";

// The texts of `code` in the order of LOC_KEYS: that language's row, or the English row for any other code.
const loc_language& loc_language_for(std::string_view code);
// True for the twenty codes with texts of their own.
bool loc_has_language(std::string_view code);

// Creates `loc_key` with the keys and `loc_val` with the texts of `current_mod`.
void ums_scr_loc_text(std::vector<std::string>& loc_key, std::vector<std::string>& loc_val,
                      std::string_view current_mod);
// Discards `loc_val` and fills it anew for `current_mod`; `loc_key` is not touched.
void ums_scr_change_loc(std::vector<std::string>& loc_val, std::string_view current_mod);
// The same for the game's `current_mod`.
void ums_scr_loc_text(const game_globals& g, std::vector<std::string>& loc_key, std::vector<std::string>& loc_val);
void ums_scr_change_loc(const game_globals& g, std::vector<std::string>& loc_val);
// The text at the key's position of `loc_val`. A key that is not in `loc_key` (no caller passes one) is
// logged and gives UNDEFINED_STRING, which renders visibly instead of leaving a blank button.
std::string ums_get_loc_text(const std::vector<std::string>& loc_key, const std::vector<std::string>& loc_val,
                             std::string_view key);

// Long paragraph texts, kept apart from the parallel lists: the key's text in `language`, its English text
// when the key has none in that language, UNDEFINED_STRING for a key it does not know.
std::string get_text(std::string_view key, std::string_view language);
std::string get_text(const game_globals& g, std::string_view key);  // language = current_mod

}  // namespace game
