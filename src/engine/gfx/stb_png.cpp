// stb_image decodes PNG only (no other format is ever accepted, whatever the bytes claim to be); the header is
// read first so a hostile size is refused before stb allocates anything.
#include "engine/gfx/stb_png.hpp"

#include <climits>
#include <cstring>

#include "engine/runtime/log.hpp"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::gfx::stb {
namespace {

constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what) {
  out = pixmap();
  if (!data || size < 8 || std::memcmp(data, SIGNATURE, 8) != 0) {
    log_warn(str("png: ", what, ": not a PNG file"));
    return false;
  }
  if (size > size_t(INT_MAX)) {
    log_warn(str("png: ", what, ": file too large"));
    return false;
  }
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    log_warn(str("png: ", what, ": ", stbi_failure_reason()));
    return false;
  }
  if (w > MAX_SIDE || h > MAX_SIDE || !size_allowed(w, h)) {
    log_warn(str("png: ", what, ": image of ", w, " x ", h, " is larger than allowed"));
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) {
    log_warn(str("png: ", what, ": ", stbi_failure_reason()));
    return false;
  }
  pixmap img(w, h);
  for (int y = 0; y < h; ++y) std::memcpy(img.row(y), pixels + size_t(y) * size_t(w) * 4, size_t(w) * 4);
  stbi_image_free(pixels);
  out = std::move(img);
  return true;
}

bool png_encode(const pixmap& img, std::string& out, int zlib_level, const char* what) {
  out.clear();
  if (img.empty()) {
    log_warn(str("png: ", what, ": nothing to save (empty image)"));
    return false;
  }
  // stb_image_write keeps these as globals; the browser build has one thread, the desktop uses libpng.
  stbi_write_png_compression_level = zlib_level < 1 ? 1 : zlib_level > 9 ? 9 : zlib_level;
  stbi_write_force_png_filter = 0;  // no row filters: painted parts encode fast, as with libpng
  const int ok = stbi_write_png_to_func(append_bytes, &out, img.w, img.h, 4, img.row(0), img.w * 4);
  if (!ok) {
    out.clear();
    log_warn(str("png: ", what, ": the encoder failed"));
    return false;
  }
  return true;
}

}  // namespace engine::gfx::stb
