// PNG coding with libpng, the desktop's: any colour type in, straight RGBA8 out; RGBA8 in, PNG out (fast
// settings). Reading and writing the files is png_files.cpp, the same for both back ends.
// Hostile files: the size is checked from the header before any pixel buffer is allocated, and libpng's
// errors come back through setjmp into a logged refusal.
#include "engine/gfx/png_io.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/runtime/log.hpp"

namespace engine::gfx {
namespace {

struct mem_reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void read_mem(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<mem_reader*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "file is truncated");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

struct error_text {
  char msg[200] = "unknown error";
};

void on_error(png_structp png, png_const_charp msg) {
  auto* e = static_cast<error_text*>(png_get_error_ptr(png));
  std::snprintf(e->msg, sizeof e->msg, "%s", msg);
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void write_mem(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void flush_mem(png_structp) {}

}  // namespace

bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what, between_rows pause) {
  out = pixmap();
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    log_warn(str("png: ", what, ": not a PNG file"));
    return false;
  }
  error_text err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  mem_reader reader{data, size, 0};
  // Declared before setjmp so that a longjmp out of libpng finds it in a defined state.
  pixmap img;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    log_warn(str("png: ", what, ": ", err.msg));
    return false;
  }
  png_set_read_fn(png, &reader, read_mem);
  // libpng's own ceiling, in case ours is ever raised past what the decoder should allocate.
  png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour_type, &interlace, nullptr, nullptr);
  if (w > uint32_t(MAX_SIDE) || h > uint32_t(MAX_SIDE) || !size_allowed(int(w), int(h))) {
    png_destroy_read_struct(&png, &info, nullptr);
    log_warn(str("png: ", what, ": image of ", w, " x ", h, " is larger than allowed"));
    return false;
  }
  if (depth == 16) png_set_strip_16(png);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
  // Every pixel is written below: the buffer is only cleared, a piece at a time with the pause between pieces.
  img = pixmap(int(w), int(h), {0, 0, 0, 0}, pause);
  // Row by row, as png_read_image would, with the pause between rows.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(png, img.row(int(y)), nullptr);
      if (pause) pause();
    }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out = std::move(img);
  return true;
}

bool png_encode(const pixmap& img, std::string& out, int zlib_level, const char* what, between_rows pause) {
  out.clear();
  if (img.empty()) {
    log_warn(str("png: ", what, ": nothing to save (empty image)"));
    return false;
  }
  error_text err;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    log_warn(str("png: ", what, ": ", err.msg));
    return false;
  }
  png_set_write_fn(png, &out, write_mem, flush_mem);
  png_set_IHDR(png, info, uint32_t(img.w), uint32_t(img.h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, zlib_level < 0 ? 1 : zlib_level > 9 ? 9 : zlib_level);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  // Bigger zlib buffers and hash memory: fewer flushes and chain walks, same output format.
  png_set_compression_mem_level(png, 9);
  png_set_compression_buffer_size(png, 1 << 18);
  png_write_info(png, info);
  for (int y = 0; y < img.h; ++y) {
    png_write_row(png, const_cast<png_bytep>(img.row(y)));
    if (pause) pause();
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace engine::gfx
