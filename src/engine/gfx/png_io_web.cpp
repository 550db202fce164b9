// PNG reading and writing in the browser: stb_png.cpp does the coding; files and the atomic write are the same
// as on the desktop (the browser's file system is the one storage hands us).
#include <fstream>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/stb_png.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"

namespace engine::gfx {

bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what) {
  return stb::png_decode(data, size, out, what);
}

bool png_load(const std::string& path, pixmap& out) {
  out = pixmap();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_warn(str("png: cannot open ", path));
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff len = in.tellg();
  in.seekg(0);
  if (len < 0 || len > (std::streamoff(1) << 30)) {
    log_warn(str("png: ", path, ": file too large"));
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  in.read(reinterpret_cast<char*>(bytes.data()), len);
  if (!in) {
    log_warn(str("png: ", path, ": read failed"));
    return false;
  }
  return stb::png_decode(bytes.data(), bytes.size(), out, path.c_str());
}

bool png_encode(const pixmap& img, std::string& out, int zlib_level, const char* what) {
  return stb::png_encode(img, out, zlib_level, what);
}

bool png_save(const std::string& path, const pixmap& img, int zlib_level) {
  std::string bytes;
  if (!stb::png_encode(img, bytes, zlib_level, path.c_str())) return false;
  return write_file_atomic(path, bytes);
}

std::optional<std::string> png_encode(const pixmap& img, int zlib_level) {
  std::string out;
  if (!stb::png_encode(img, out, zlib_level)) return std::nullopt;
  return out;
}

}  // namespace engine::gfx
