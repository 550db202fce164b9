// Scripted input for headless runs: one action a line, '#' starts a comment.
//   FRAME down ID X Y    FRAME move ID X Y    FRAME up ID    FRAME key NAME    FRAME shot NAME.png
// FRAME counts from 0 at start-up, ID is the touch point 0-4, X and Y are world units of the view in force.
// Owns: reading the file within its bounds, parsing and per-frame lookup. Not here: applying actions (the front
// end does). Limits: a file of at most MAX_SCRIPT_BYTES, lines of at most MAX_SCRIPT_LINE_CHARS.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

struct script_action {
  enum class kind { down, move, up, key, shot };
  long frame = 0;
  kind what = kind::down;
  int touch = 0;
  double x = 0, y = 0;
  std::string name;  // key name or shot file name
};

struct script {
  std::vector<script_action> actions;  // sorted by frame, file order within a frame
  std::vector<const script_action*> at(long frame) const;
  long last_frame() const { return actions.empty() ? -1 : actions.back().frame; }
};

struct script_parse_result {
  std::optional<script> parsed;
  std::string error;  // "FILE:LINE: what is wrong" when parsed is empty
};

// A script of a whole day of touches fits many times over; anything larger is a mistake (or /dev/zero).
inline constexpr size_t MAX_SCRIPT_BYTES = size_t{16} << 20;
inline constexpr size_t MAX_SCRIPT_LINE_CHARS = 1024;

script_parse_result parse_script(const std::string& text, const std::string& file_name);
// Reads at most MAX_SCRIPT_BYTES + 1 bytes of any file (devices and pipes too), then parses it.
script_parse_result load_script(const std::string& path);

}  // namespace engine::platform
