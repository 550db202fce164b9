// The user's own folders on the desktop: where the pictures folder is, as the desktop's user-dirs tool says;
// in the browser, downloads instead (user_folders_web.cpp).
// Owns: running `xdg-user-dir PICTURES` as an argument vector (no shell) and reading its answer, and the
// fallback ~/Pictures. Not here: what the game writes there (src/game/parental/save_pictures.hpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// "" in the browser, which has no folders of the user's.
std::string user_pictures_folder(const std::function<std::optional<std::string>(const char*)>& getenv = nullptr);

// Where the system has no folder of the user's to write into (the browser), a file is handed over as a download
// instead (the browser saves it where it saves downloads). False where that is not how files reach the user.
bool can_offer_downloads();
// Hands the bytes over under that file name; false when nothing was offered.
bool offer_download(const std::string& file_name, std::string_view bytes, const std::string& mime_type);

}  // namespace engine::services
