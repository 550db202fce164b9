// Numbers with a fraction as text, the same in every build and locale: the one place that turns a double into
// text and back (ini files, remote configuration).
// The desktop uses std::from_chars / std::to_chars; the browser's C++ library has no floating-point form of them
// yet, so real_text_web.cpp does the same with strtod and printf.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The whole of `text` as a double in the "C" form ("12", "-0.5", "1e3", "inf"); no spaces, no '+', no hex.
// False (and `out` untouched) for anything else.
bool real_from_text(std::string_view text, double& out);
// The shortest text that reads back as the same double: 270 gives "270", 0.1 gives "0.1".
std::string text_of_real(double value);

}  // namespace engine
