// PNG coding in the browser: stb_png.cpp does it. Files and the atomic write are png_files.cpp, as on the
// desktop (the browser's file system is the one storage hands us).
#include "engine/gfx/png_io.hpp"
#include "engine/gfx/stb_png.hpp"

namespace engine::gfx {

bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what, between_rows) {
  return stb::png_decode(data, size, out, what);
}

bool png_encode(const pixmap& img, std::string& out, int zlib_level, const char* what, between_rows) {
  return stb::png_encode(img, out, zlib_level, what);
}

}  // namespace engine::gfx
