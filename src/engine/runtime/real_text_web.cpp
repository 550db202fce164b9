// The browser's form of real_text.hpp: strtod and printf, held to what std::from_chars / std::to_chars accept
// and give (the program runs in the "C" locale there).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/runtime/real_text.hpp"

namespace engine {

bool real_from_text(std::string_view text, double& out) {
  if (text.empty() || text.size() > 400) return false;
  // from_chars takes no leading space or '+', and no hex without being asked.
  if (std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '+') return false;
  for (char c : text)
    if (c == 'x' || c == 'X' || c == 'p' || c == 'P') return false;
  const std::string s(text);
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  out = d;
  return true;
}

std::string text_of_real(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace engine
