// What the dialog buttons do: close, leave the game, rate, leave feedback, and the three buttons of the
// language dialog (of which the language scene does the download and the flags; here only the dialog's part).
#pragma once

#include <string>

#include "engine/runtime/world.hpp"

namespace game {

inline constexpr const char* NETWORK_MESSAGE = "Check your network connection";

// Closes every open dialog.
void scr_ok(engine::world& w);
// Ends the program cleanly (exit status 0).
void scr_yes_exit(engine::world& w);
// Closes every dialog, opens the game's store page and keeps "rate" = 1 in "setting.json".
void scr_rate(engine::world& w);
// Opens the feedback address of the build settings.
void scr_feedback(engine::world& w);
// The language scene's retry of the pack it was fetching; without a connection, the network message through
// the limiter.
void scr_retry_download(engine::world& w);
// English as the language, then the menu (no language was chosen before) or the grown-up scene when the
// language scene was entered from there.
void scr_def_lang(engine::world& w);
// Closes the dialog; the language scene's flags stay to choose from.
void scr_another_lang(engine::world& w);

// The store page of the game for the system the game runs on.
std::string store_page_address(const engine::world& w);

}  // namespace game
