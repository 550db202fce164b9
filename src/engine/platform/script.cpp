/*
 * Turns script text into actions sorted by frame and looks them up per frame. load_script reads a
 * bounded amount and passes it to parse_script, which checks every line and sorts the result so
 * that script::at can use a binary search. One bad line rejects the whole script, with the reason
 * in error.
 */
#include "engine/platform/script.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace engine::platform {

std::vector<const script_action*> script::at(long frame) const {
  std::vector<const script_action*> out;
  // Needs actions sorted by frame. The returned pointers point into that vector, so they hold only
  // while it is unchanged.
  auto it = std::lower_bound(actions.begin(), actions.end(), frame,
                             [](const script_action& a, long f) { return a.frame < f; });
  for (; it != actions.end() && it->frame == frame; ++it) out.push_back(&*it);
  return out;
}

script_parse_result parse_script(const std::string& text, const std::string& file_name) {
  script_parse_result r;
  script s;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  // Returns r with parsed still empty; actions already read into s are dropped.
  auto fail = [&](const std::string& why) {
    r.error = file_name + ":" + std::to_string(line_no) + ": " + why;
    return r;
  };
  if (text.size() > MAX_SCRIPT_BYTES) {
    r.error = file_name + ": longer than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes; split the script";
    return r;
  }
  while (std::getline(in, line)) {
    ++line_no;
    // Measured before the comment is cut off, so comment text counts towards the limit.
    if (line.size() > MAX_SCRIPT_LINE_CHARS)
      return fail("line longer than " + std::to_string(MAX_SCRIPT_LINE_CHARS) + " characters");
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frame_word;
    // Blank and comment-only lines are skipped but still counted, so error messages give the true
    // line number.
    if (!(words >> frame_word)) continue;
    script_action a;
    try {
      size_t used = 0;
      a.frame = std::stol(frame_word, &used);
      // stol stops at the first non-digit: "12x" yields 12 with used = 2 of 3 characters, and is
      // refused here. No digits at all, or a number out of range, throws instead.
      if (used != frame_word.size() || a.frame < 0) return fail("frame must be a number >= 0, got '" + frame_word + "'");
    } catch (...) {
      return fail("frame must be a number >= 0, got '" + frame_word + "'");
    }
    std::string verb;
    if (!(words >> verb)) return fail("missing action after the frame");
    auto read_touch = [&]() -> bool { return (words >> a.touch) && a.touch >= 0 && a.touch <= 4; };
    if (verb == "down" || verb == "move") {
      a.what = verb == "down" ? script_action::kind::down : script_action::kind::move;
      if (!read_touch()) return fail("touch point must be 0 to 4");
      if (!(words >> a.x >> a.y)) return fail(verb + " needs X and Y");
    } else if (verb == "up") {
      a.what = script_action::kind::up;
      if (!read_touch()) return fail("touch point must be 0 to 4");
    } else if (verb == "key") {
      a.what = script_action::kind::key;
      if (!(words >> a.name)) return fail("key needs a NAME");
    } else if (verb == "shot") {
      // The length test refuses a bare ".png" and runs before substr, whose start would wrap
      // around for names under four characters.
      a.what = script_action::kind::shot;
      if (!(words >> a.name)) return fail("shot needs a file name");
      // Shots land in the screenshot folder and nowhere else.
      if (a.name.find('/') != std::string::npos || a.name.find('\\') != std::string::npos || a.name == ".." ||
          a.name.size() < 5 || a.name.substr(a.name.size() - 4) != ".png")
        return fail("shot name must be a plain NAME.png, got '" + a.name + "'");
    } else {
      return fail("unknown action '" + verb + "' (down, move, up, key, shot)");
    }
    std::string extra;
    // Leftover words are errors, so "5 up 0 10 20" is refused rather than having its position
    // ignored.
    if (words >> extra) return fail("unexpected '" + extra + "' at the end of the line");
    s.actions.push_back(a);
  }
  // Lines may come in any frame order. The stable sort keeps file order within a frame, so a down
  // written before an up on the same frame is still applied first.
  std::stable_sort(s.actions.begin(), s.actions.end(),
                   [](const script_action& a, const script_action& b) { return a.frame < b.frame; });
  r.parsed = std::move(s);
  return r;
}

script_parse_result load_script(const std::string& path) {
  script_parse_result r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.error = "cannot read script " + path + ": " + std::strerror(errno);
    return r;
  }
  // Read in pieces up to one byte past the bound, so an endless device is refused instead of swallowed.
  std::string text;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which may change errno.
      r.error = "cannot read script " + path + ": " + std::strerror(errno);
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    // The loop ends once text passes the bound, so the subtraction here is at least 1 and cannot
    // wrap. At most one excess byte is kept, enough for parse_script to refuse the text by its
    // size.
    text.append(buf, std::min(static_cast<size_t>(n), MAX_SCRIPT_BYTES + 1 - text.size()));
    if (text.size() > MAX_SCRIPT_BYTES) break;
  }
  ::close(fd);
  return parse_script(text, path);
}

}  // namespace engine::platform
