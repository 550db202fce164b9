// PNG files: reading a whole file for png_decode, and png_save's atomic write of what png_encode made. The same
// for every back end (libpng on the desktop, stb in the browser), which only turn bytes into pixels and back.
#include <fstream>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"

namespace engine::gfx {

bool png_load(const std::string& path, pixmap& out, between_rows pause) {
  out = pixmap();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_warn(str("png: cannot open ", path));
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff len = in.tellg();
  in.seekg(0);
  // A PNG of the largest allowed image compresses far below this; anything bigger is not ours.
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
  return png_decode(bytes.data(), bytes.size(), out, path.c_str(), pause);
}

bool png_save(const std::string& path, const pixmap& img, int zlib_level) {
  std::string bytes;
  if (!png_encode(img, bytes, zlib_level, path.c_str())) return false;
  // The one atomic write of the engine: a fresh temporary made exclusively (no link followed), flushed to disk,
  // renamed into place and the folder flushed, so a power cut leaves the old picture or the whole new one.
  return write_file_atomic(path, bytes);
}

std::optional<std::string> png_encode(const pixmap& img, int zlib_level) {
  std::string out;
  if (!png_encode(img, out, zlib_level)) return std::nullopt;
  return out;
}

}  // namespace engine::gfx
