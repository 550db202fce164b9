// STAND-IN for the browser build: the page cannot run xdg-user-dir, so the pictures folder is always the
// fallback under the home folder of the browser's file system. Delete this file once user_folders_web.cpp
// exists (the build prefers it).
// The user's folders. The tool is one argv element list, never a command line for a shell.
#include "engine/services/user_folders.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "engine/runtime/log.hpp"

extern char** environ;

namespace engine::services {

std::optional<std::string> run_for_output(const std::vector<std::string>&, size_t) { return std::nullopt; }

std::string pictures_folder_from(const std::optional<std::string>& answer, const std::string& home) {
  std::string home_clean = home;
  while (home_clean.size() > 1 && home_clean.back() == '/') home_clean.pop_back();
  if (answer) {
    std::string line = answer->substr(0, answer->find('\n'));
    while (line.size() > 1 && line.back() == '/') line.pop_back();
    if (!line.empty() && line.front() == '/' && line != home_clean) return line;
  }
  if (home_clean.empty() || home_clean.front() != '/') return "";
  return home_clean == "/" ? "/Pictures" : home_clean + "/Pictures";
}

std::string user_pictures_folder(const std::function<std::optional<std::string>(const char*)>& getenv) {
  std::string home;
  if (getenv) {
    home = getenv("HOME").value_or("");
  } else if (const char* h = std::getenv("HOME")) {
    home = h;
  }
  const auto answer = run_for_output({"xdg-user-dir", "PICTURES"});
  if (!answer) log_info("pictures folder: xdg-user-dir gave no answer; using ~/Pictures");
  return pictures_folder_from(answer, home);
}

}  // namespace engine::services
