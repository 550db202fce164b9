/*
 * Turns the argument list into an options struct, or into a message and exit code when the program
 * should stop at once. parse_command_line walks the arguments from left to right and looks each
 * flag up in one of two tables, whose lambdas write straight into the result. Handlers that take a
 * value return false to refuse it, and the first refusal ends the walk. The number and date
 * parsers accept a text only as a whole and answer nullopt otherwise. The window size check is
 * shared with the code that restores a saved window.
 */
#include "app/options.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <ctime>
#include <functional>
#include <map>

#include "engine/gfx/pixmap.hpp"

namespace app {
namespace {

// Takes a decimal number within lo..hi and nothing after it: for "12x" strtol stops at the x, so
// the end test refuses it.
std::optional<long> parse_long(const std::string& s, long lo, long hi) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse a
  // good number.
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<double> parse_double(const std::string& s, double lo, double hi) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Written as a negated range test so that NaN, which strtod reads from the text "nan", is
  // refused: its comparisons are false.
  if (*end != '\0' || !(v >= lo && v <= hi)) return std::nullopt;
  return v;
}

}  // namespace

// Compares as long first, so the casts to int below cannot cut off a large value.
bool window_size_allowed(long w, long h) {
  // The window layer is the window's size and the main target is never larger, so one bound covers both.
  if (w < 1 || h < 1 || w > engine::gfx::MAX_SIDE || h > engine::gfx::MAX_SIDE) return false;
  return engine::gfx::size_allowed(static_cast<int>(w), static_cast<int>(h));
}

std::string window_size_limit_text() {
  // The 8192x8192 is written out by hand, so it has to change together with MAX_PIXELS.
  return "at most " + std::to_string(engine::gfx::MAX_PIXELS) + " pixels (8192x8192) and " +
         std::to_string(engine::gfx::MAX_SIDE) + " on a side";
}

std::string version_text() {
  return std::string("crayonzoo ") + CZ_VERSION + "\n";
}

std::string help_text() {
  return
      "Usage: crayonzoo [OPTION]...\n"
      "Crayon Zoo: a colouring game for small children.\n"
      "\n"
      "Display:\n"
      "      --headless          run without a window or audio device (virtual clock)\n"
      "      --window WxH        window size in pixels (default 1280x720; headless frame size)\n"
      "      --fullscreen        start in full screen (F11 or Alt+Enter toggles)\n"
      "      --windowed          start in a window\n"
      "      --fps N             frame rate (default 60)\n"
      "\n"
      "Scripted runs:\n"
      "      --frames N          stop after frame N with exit status 0\n"
      "      --script FILE       replay touches and keys from FILE (format in README.md)\n"
      "      --screenshot DIR    folder for the script's shots and --every frames\n"
      "      --every N           also write every Nth frame as frame_NNNNN.png\n"
      "      --now DATE          headless clock start, YYYY-MM-DDTHH:MM:SS (UTC)\n"
      "      --seed N            seed of the random generator instead of the clock\n"
      "\n"
      "Files and services:\n"
      "      --data-dir DIR      writable storage (default $XDG_DATA_HOME/crayonzoo)\n"
      "      --assets DIR        asset tree (default: beside the program, or its share/crayonzoo)\n"
      "      --pack-source SRC   voice-pack source: a folder or an http(s) address\n"
      "      --system KIND       android, ios or desktop (default android)\n"
      "      --lang CODE         system language, two letters (default: from the environment)\n"
      "      --offline           behave as if there were no network\n"
      "      --age-gate          have the consent service ask for the age gate\n"
      "\n"
      "      --verbose           log debug lines\n"
      "      --help              show this help and exit\n"
      "      --version           show the version and exit\n";
}

std::optional<double> parse_date_time(const std::string& text) {
  std::tm tm{};
  int consumed = 0;
  // %n stores how many characters were read and does not count towards the six fields. Comparing
  // it with the length refuses trailing text, such as a Z after the seconds.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
      consumed != static_cast<int>(text.size()))
    return std::nullopt;
  // Checked on the numbers as written, so this must stay ahead of the shift to tm's own counting
  // below. Second 60 allows for a leap second.
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60 || tm.tm_year < 1970)
    return std::nullopt;
  // tm counts years from 1900 and months from 0: 2026-12 becomes 126 and 11. timegm then reads the
  // fields as UTC, where mktime would apply the local time zone.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<double>(timegm(&tm));
}

// When exit_code is set, opts may be only partly filled, so callers must look at exit_code first.
// A repeated flag simply runs its handler again, and the last value stands.
parse_result parse_command_line(const std::vector<std::string>& args) {
  parse_result r;
  options& o = r.opts;
  auto fail = [&](const std::string& why) {
    r.exit_code = 2;
    r.message = "crayonzoo: " + why + "\nTry 'crayonzoo --help' for more information.\n";
    return r;
  };

  // Set by a value that is well formed but out of reach, so the message can say why instead of "bad value".
  std::string too_big;
  using value_handler = std::function<bool(const std::string&)>;
  // Some handlers store the value before judging it. That does no harm, because a false return
  // fails the whole parse. The lambdas refer to locals of this call, so the tables must not
  // outlive it.
  const std::map<std::string, value_handler> with_value = {
      {"--frames", [&](const std::string& v) { auto n = parse_long(v, 0, LONG_MAX < (1LL << 40) ? LONG_MAX : static_cast<long>(1LL << 40)); if (n) o.frames = *n; return n.has_value(); }},
      {"--script", [&](const std::string& v) { o.script = v; return !v.empty(); }},
      {"--screenshot", [&](const std::string& v) { o.screenshot_dir = v; return !v.empty(); }},
      {"--every", [&](const std::string& v) { auto n = parse_long(v, 1, 1L << 30); if (n) o.every = *n; return n.has_value(); }},
      {"--window", [&](const std::string& v) {
         // Splits at the first x: "1280x720" gives 1280 and 720, while "1x2x3" fails because "2x3"
         // is not a number.
         const auto x = v.find('x');
         if (x == std::string::npos) return false;
         auto w = parse_long(v.substr(0, x), 1, 1L << 30);
         auto h = parse_long(v.substr(x + 1), 1, 1L << 30);
         if (!w || !h) return false;
         // Both sides are well formed by now, so a refusal here is about size and gets its own
         // message.
         if (!window_size_allowed(*w, *h)) {
           too_big = "window size " + v + " is more than the renderer can hold: " + window_size_limit_text();
           return false;
         }
         o.window_w = static_cast<int>(*w);
         o.window_h = static_cast<int>(*h);
         o.window_given = true;
         return true;
       }},
      {"--fps", [&](const std::string& v) { auto f = parse_double(v, 1, 1000); if (f) o.fps = *f; return f.has_value(); }},
      {"--data-dir", [&](const std::string& v) { o.data_dir = v; return !v.empty(); }},
      {"--assets", [&](const std::string& v) { o.assets_dir = v; return !v.empty(); }},
      {"--pack-source", [&](const std::string& v) { o.pack_source = v; return !v.empty(); }},
      {"--system", [&](const std::string& v) { o.system = v; return v == "android" || v == "ios" || v == "desktop"; }},
      {"--lang", [&](const std::string& v) {
         o.lang = v;
         // The casts matter because islower is undefined for a negative char, which a byte outside
         // ASCII can be.
         return v.size() == 2 && std::islower(static_cast<unsigned char>(v[0])) && std::islower(static_cast<unsigned char>(v[1]));
       }},
      {"--seed", [&](const std::string& v) { auto n = parse_long(v, 0, LONG_MAX); if (n) o.seed = static_cast<unsigned long long>(*n); return n.has_value(); }},
      {"--now", [&](const std::string& v) { o.now = parse_date_time(v); return o.now.has_value(); }},
  };
  const std::map<std::string, std::function<void()>> switches = {
      {"--headless", [&] { o.headless = true; }},
      {"--fullscreen", [&] { o.fullscreen = true; }},
      {"--windowed", [&] { o.fullscreen = false; }},
      {"--offline", [&] { o.offline = true; }},
      {"--verbose", [&] { o.verbose = true; }},
      {"--age-gate", [&] { o.age_gate = true; }},
  };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inline_value;
    // Splits at the first equals sign only, so "--data-dir=a=b" gives the value "a=b".
    if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    // Takes effect when the walk reaches it, so an error in an earlier argument is reported
    // instead of the help.
    if (flag == "--help" || flag == "-h") {
      r.exit_code = 0;
      r.message = help_text();
      return r;
    }
    if (flag == "--version") {
      r.exit_code = 0;
      r.message = version_text();
      return r;
    }
    if (auto s = switches.find(flag); s != switches.end()) {
      if (inline_value) return fail("option '" + flag + "' takes no value");
      s->second();
      continue;
    }
    auto h = with_value.find(flag);
    if (h == with_value.end()) return fail("unknown option '" + args[i] + "'");
    std::string value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // The next argument is taken as it is, even if it looks like a flag: "--script --offline"
      // names a script "--offline". The increment keeps the loop from reading it again.
      value = args[++i];
    } else {
      return fail("option '" + flag + "' needs a value");
    }
    if (!h->second(value)) return fail(too_big.empty() ? "bad value '" + value + "' for " + flag : too_big);
  }
  // Tested after the walk, so --every and --screenshot may come in either order.
  if (o.every > 0 && o.screenshot_dir.empty()) return fail("--every needs --screenshot DIR");
  return r;
}

}  // namespace app
