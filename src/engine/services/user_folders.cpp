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

// Collects the output through a pipe and reads it to the end before waiting: a tool stuck on a
// full pipe would never exit.
std::optional<std::string> run_for_output(const std::vector<std::string>& argv, size_t max_bytes) {
  if (argv.empty()) return std::nullopt;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy made on its standard
  // output does not inherit the flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go before the loop below, or read() would never report the end of
  // the output.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buf[512];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the limit the rest is read and dropped, so the tool never blocks on a full pipe.
    if (out.size() < max_bytes) out.append(buf, std::min(static_cast<size_t>(n), max_bytes - out.size()));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // Output of a tool that failed or was killed by a signal is dropped, even if some arrived.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::string pictures_folder_from(const std::optional<std::string>& answer, const std::string& home) {
  // Trailing slashes go from both paths so they compare equal: an answer of "/home/u/" with home
  // "/home/u" is still the home folder. A lone "/" is kept.
  std::string home_clean = home;
  while (home_clean.size() > 1 && home_clean.back() == '/') home_clean.pop_back();
  if (answer) {
    std::string line = answer->substr(0, answer->find('\n'));
    while (line.size() > 1 && line.back() == '/') line.pop_back();
    if (!line.empty() && line.front() == '/' && line != home_clean) return line;
  }
  if (home_clean.empty() || home_clean.front() != '/') return "";
  // The root is handled apart to avoid "//Pictures".
  return home_clean == "/" ? "/Pictures" : home_clean + "/Pictures";
}

std::string user_pictures_folder(const std::function<std::optional<std::string>(const char*)>& getenv) {
  std::string home;
  // A given reader is the sole source: when it has no HOME, the real environment is not asked.
  if (getenv) {
    home = getenv("HOME").value_or("");
  } else if (const char* h = std::getenv("HOME")) {
    home = h;
  }
  // Blocks until the tool has ended.
  const auto answer = run_for_output({"xdg-user-dir", "PICTURES"});
  if (!answer) log_info("pictures folder: xdg-user-dir gave no answer; using ~/Pictures");
  return pictures_folder_from(answer, home);
}

// Files go into a folder here, so offer_download() ignores its arguments and reports that nothing
// was offered.
bool can_offer_downloads() { return false; }

bool offer_download(const std::string&, std::string_view, const std::string&) { return false; }

}  // namespace engine::services
