// SHA-256 of a byte string as 64 lower-case hex digits, for the voice-pack index.
// The pack service verifies with its own implementation; the pack tests check the two agree with sha256sum.
#pragma once

#include <string>
#include <string_view>

namespace assetgen::voice {

std::string sha256_hex(std::string_view bytes);

}  // namespace assetgen::voice
