/*
 * Converts through charconv, which ignores the locale.
 */
#include "engine/runtime/real_text.hpp"

#include <charconv>

namespace engine {

bool real_from_text(std::string_view text, double& out) {
  double d = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // Parsing stops at the first unusable character, so "12px" fails on end, while "1e999" fails on
  // ec as out of range.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  out = d;
  return true;
}

std::string text_of_real(double value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace engine
