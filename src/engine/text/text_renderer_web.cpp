// The browser's text renderer (see text_renderer.hpp): the page's canvas lays out and draws (text_renderer.js),
// with the desktop's Noto and Roboto fonts loaded as FontFaces (text_renderer.pre.js). The box, the style bits,
// the wrapping rules and the straight white ink are the desktop's; this side keeps the same bounds and log lines.
// Limits: unknown_glyph_count() is always 0 (the canvas draws every letter with some font of the system);
// a font that arrives after a text was made changes only the texts made after it.
#include <algorithm>
#include <cstring>
#include <set>

#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"

extern "C" {
int cz_text_new();
void cz_text_free(int id);
int cz_text_has_family(const char* family);
void cz_text_layout(int id, const char* text, int size, int style, int max_width, const char* family, int* out);
void cz_text_draw(int id, std::uint8_t* rgba, int width, int height);
int cz_text_cursor_x(int id, int byte_index);
}

namespace engine::text {

namespace {

// Invalid UTF-8 becomes U+FFFD, one for each byte that starts no valid sequence, as on the desktop.
std::string valid_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool ok = n > 0 && i + n <= in.size() && c != 0;
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xc0) == 0x80;
    if (ok && n > 1) {
      // Overlong forms, surrogates and values past U+10FFFF are not characters.
      unsigned cp = c & (0x7f >> n);
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3f);
      const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= least[n] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
    }
    if (ok) {
      out.append(in.substr(i, n));
      i += n;
    } else {
      out += "\xef\xbf\xbd";
      ++i;
    }
  }
  return out;
}

}  // namespace

struct text_renderer::impl {
  int id = cz_text_new();
  int line_count = 0;
  bool rtl = false;
  std::set<std::string> warned_families;
  ~impl() { cz_text_free(id); }
};

text_renderer::text_renderer() : impl_(std::make_unique<impl>()) {}
text_renderer::~text_renderer() = default;

bool text_renderer::family_installed(std::string_view family) {
  if (family.empty()) return false;
  return cz_text_has_family(std::string(family).c_str()) != 0;
}

void text_renderer::set_font_family(std::string_view family) {
  family_ = std::string(family);
  if (family_.empty() || family_installed(family_)) return;
  if (impl_->warned_families.insert(family_).second) {
    log_warn(str("text: font family \"", family_, "\" is not among the page's fonts; texts fall back to ",
                 DEFAULT_FAMILY, " and the other Noto fonts"));
  }
}

void text_renderer::create(std::string_view text, int size, int style, int max_width) {
  text_ = valid_utf8(text);
  size = std::clamp(size, 1, MAX_SIZE);
  max_width = std::min(max_width, MAX_SIDE);
  const std::string family = family_installed(family_) ? family_ : std::string(DEFAULT_FAMILY);
  int out[8] = {};
  cz_text_layout(impl_->id, text_.c_str(), size, style, std::max(0, max_width), family.c_str(), out);
  width_ = std::min(out[0], MAX_SIDE);
  height_ = std::min(out[1], MAX_SIDE);
  if (out[0] > MAX_SIDE || out[1] > MAX_SIDE) {
    log_warn(str("text: box of \"", text_.substr(0, 40), "\" is larger than ", MAX_SIDE, " pixels; clipped"));
  }
  layout_x_ = out[2];
  layout_y_ = out[3];
  logical_width_ = out[4];
  logical_height_ = out[5];
  impl_->line_count = out[6];
  impl_->rtl = out[7] != 0;
}

bool text_renderer::make(std::uint8_t* rgba, int buffer_width, int buffer_height) const {
  if (buffer_width != width_ || buffer_height != height_ || (!rgba && width_ * height_ > 0)) {
    log_error(str("text: make() got a ", buffer_width, "x", buffer_height, " buffer for a ", width_, "x",
                  height_, " text; did you read width() and height() after the last create()?"));
    return false;
  }
  if (width_ <= 0 || height_ <= 0) return true;
  cz_text_draw(impl_->id, rgba, width_, height_);
  return true;
}

std::vector<std::uint8_t> text_renderer::make() const {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::max(0, width_)) * std::max(0, height_) * 4);
  make(pixels.data(), width_, height_);
  return pixels;
}

int text_renderer::line_count() const { return impl_->line_count; }

int text_renderer::unknown_glyph_count() const { return 0; }

int text_renderer::cursor_x(std::size_t byte_index) const {
  return cz_text_cursor_x(impl_->id, static_cast<int>(std::min(byte_index, text_.size())));
}

bool text_renderer::right_to_left() const { return impl_->rtl; }

}  // namespace engine::text
