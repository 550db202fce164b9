// Language choice and text look-ups (see loc_text.hpp).
#include "game/locale/loc_text.hpp"

#include <algorithm>

#include "engine/runtime/log.hpp"
#include "game/globals.hpp"

namespace game {

namespace {

// The English row: the fallback of every code outside the twenty.
const loc_language& english() {
  // The fallback is taken by position, so "en" must stay the second row of LOC_TEXTS. The assert
  // proves only that index 1 exists, not which language stands there.
  static_assert(LOC_LANGUAGE_COUNT > 1);
  return LOC_TEXTS[1];
}

// The match is exact and case-sensitive: "en" finds its row, "EN" or "en-US" gives nullptr. The
// pointer leads into the constant table, so callers neither free it nor outlive it.
const loc_language* find_language(std::string_view code) {
  const auto it = std::find_if(LOC_TEXTS.begin(), LOC_TEXTS.end(),
                               [code](const loc_language& l) { return l.code == code; });
  return it == LOC_TEXTS.end() ? nullptr : &*it;
}

}  // namespace

bool loc_has_language(std::string_view code) { return find_language(code) != nullptr; }

const loc_language& loc_language_for(std::string_view code) {
  const loc_language* l = find_language(code);
  return l ? *l : english();
}

void ums_scr_loc_text(std::vector<std::string>& loc_key, std::vector<std::string>& loc_val,
                      std::string_view current_mod) {
  // Keys and texts are paired by index alone, so both lists must keep the order of the tables.
  loc_key.assign(LOC_KEYS.begin(), LOC_KEYS.end());
  ums_scr_change_loc(loc_val, current_mod);
}

void ums_scr_change_loc(std::vector<std::string>& loc_val, std::string_view current_mod) {
  const loc_language& l = loc_language_for(current_mod);
  loc_val.assign(l.texts.begin(), l.texts.end());
}

void ums_scr_loc_text(const game_globals& g, std::vector<std::string>& loc_key, std::vector<std::string>& loc_val) {
  ums_scr_loc_text(loc_key, loc_val, g.current_mod);
}

void ums_scr_change_loc(const game_globals& g, std::vector<std::string>& loc_val) {
  ums_scr_change_loc(loc_val, g.current_mod);
}

std::string ums_get_loc_text(const std::vector<std::string>& loc_key, const std::vector<std::string>& loc_val,
                             std::string_view key) {
  const auto it = std::find(loc_key.begin(), loc_key.end(), key);
  // For a missing key this equals loc_key.size(). The second test below covers a loc_val shorter
  // than loc_key, where a key at index 4 has no text if only four were filled.
  const auto index = static_cast<std::size_t>(it - loc_key.begin());
  if (it == loc_key.end() || index >= loc_val.size()) {
    engine::log_warn(engine::str("locale: no text for key \"", key, "\"",
                                 loc_key.empty() ? " (the lists are empty: was ums_scr_loc_text called?)" : ""));
    return std::string(UNDEFINED_STRING);
  }
  return loc_val[index];
}

std::string get_text(std::string_view key, std::string_view language) {
  for (const loc_paragraph& p : LOC_PARAGRAPHS) {
    if (p.key != key) continue;
    for (const auto& [code, text] : p.texts) {
      if (code == language) return std::string(text);
    }
    // English has its own field, so this fallback needs no "en" entry in the paragraph's list.
    return std::string(p.english);
  }
  // An unknown key ends here without the warning that ums_get_loc_text logs.
  return std::string(UNDEFINED_STRING);
}

std::string get_text(const game_globals& g, std::string_view key) { return get_text(key, g.current_mod); }

}  // namespace game
