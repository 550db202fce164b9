// PNG coding with stb_image / stb_image_write: the browser's back end of png_io.hpp (png_io_web.cpp forwards
// to it), built into the desktop's tests too so it is checked against libpng on the real asset tree.
// Owns: decoding any PNG to straight RGBA8 and encoding RGBA8, with the same limits and refusals as libpng's
// back end (sides above MAX_SIDE or more than MAX_PIXELS pixels refused from the header, before allocating).
// Not here: files and atomic writes (png_io).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gfx/pixmap.hpp"

namespace engine::gfx::stb {

// False (and `out` empty, one log line naming `what`) for anything that is not a whole, allowed PNG.
bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what = "memory");
// 8-bit RGBA PNG of `img`; zlib level clamped to 1..9. False (logged) for an empty image.
bool png_encode(const pixmap& img, std::string& out, int zlib_level = 1, const char* what = "memory");

}  // namespace engine::gfx::stb
