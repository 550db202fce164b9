// The age gate's own texts in its seven languages: the window's explanation, the confirm button, the privacy
// link, the year list's title and its two buttons. Any language other than the six listed reads English.
// Not here: the interface texts of the rest of the game (src/game/locale), rendering (text_image.hpp).
#pragma once

#include <string_view>

namespace game {

struct age_gate_texts {
  std::string_view code;  // "en" for the English row
  std::string_view confirm;
  std::string_view privacy_link;
  std::string_view list_title;
  std::string_view ok;
  std::string_view cancel;
  std::string_view explanation;
};

// The row of `language` (a two-letter code; "XX" and every unlisted code give English).
const age_gate_texts& age_gate_texts_for(std::string_view language);

}  // namespace game
