// The command line of the game: every flag, its value checks, and the help text.
// Owns: parsing argv into options. Not here: acting on them (src/app/main.cpp and the front ends).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct options {
  bool headless = false;
  long frames = -1;  // stop after this frame (exit 0); -1 = run until closed
  std::string script;
  std::string screenshot_dir;
  long every = 0;  // with --screenshot: also write every Nth frame
  int window_w = 1280, window_h = 720;
  bool window_given = false;
  std::optional<bool> fullscreen;  // unset: remembered from the last run
  double fps = 60;
  std::string data_dir;  // "" = $XDG_DATA_HOME/crayonzoo
  std::string assets_dir;  // "" = the assets folder beside the executable
  std::string system = "android";
  std::string lang;  // "" = from the environment
  bool offline = false;
  bool verbose = false;
  std::optional<unsigned long long> seed;
  std::optional<double> now;  // seconds since the epoch, UTC, for the headless clock
  std::string pack_source;   // "" = the packs folder the build generates
  bool age_gate = false;
};

struct parse_result {
  options opts;
  // When set, the program prints `message` and exits with this code (0 for --help and --version, 2 for errors).
  std::optional<int> exit_code;
  std::string message;
};

parse_result parse_command_line(const std::vector<std::string>& args);
std::string help_text();
// Whether the renderer can hold a window (and so a frame) of w x h pixels, and that limit in words.
bool window_size_allowed(long w, long h);
std::string window_size_limit_text();
std::string version_text();
// "2026-12-23T10:00:00" -> seconds since the epoch (UTC); nullopt when malformed.
std::optional<double> parse_date_time(const std::string& text);

}  // namespace app
