// The user's own folders on the desktop: where the pictures folder is, as the desktop's user-dirs tool says.
// Owns: running `xdg-user-dir PICTURES` as an argument vector (no shell) and reading its answer, and the
// fallback ~/Pictures. Not here: what the game writes there (src/game/parental/save_pictures.hpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::services {

// Runs argv (argv[0] searched on PATH, standard error discarded) and gives its standard output, at most
// max_bytes of it; nullopt when it could not start or did not exit with status 0.
std::optional<std::string> run_for_output(const std::vector<std::string>& argv, size_t max_bytes = 4096);

// The pictures folder from the tool's answer: its first line when that is an absolute path other than the home
// folder itself (the tool answers the home folder when no pictures folder is set), else home + "/Pictures".
// "" when neither is known.
std::string pictures_folder_from(const std::optional<std::string>& answer, const std::string& home);

// `xdg-user-dir PICTURES`, else ~/Pictures; `getenv` reads HOME (null: std::getenv).
std::string user_pictures_folder(const std::function<std::optional<std::string>(const char*)>& getenv = nullptr);

}  // namespace engine::services
