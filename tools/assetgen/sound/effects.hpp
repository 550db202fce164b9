// The sound generators of assetgen; each writes its files under the asset tree and lists them in `written`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen::sound {

// "misc/sound/": snd_click, snd_logo, snd_menu_bg, menu_snd, actions_snd (music.cpp).
bool generate_builtin_sounds(const std::filesystem::path& out, std::vector<std::string>& written);
// "coloring_animal/sound/<animal>_<animation>.ogg" (effects.cpp).
bool generate_animal_sounds(const std::filesystem::path& out, std::vector<std::string>& written);

}  // namespace assetgen::sound
