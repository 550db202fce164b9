// Bitmap font metrics and layout (see bitmap_font.hpp).
#include "engine/gfx/bitmap_font.hpp"

#include <algorithm>

#include "engine/gfx/renderer.hpp"

namespace engine::gfx {

// The lead byte's high bits give the number of continuation bytes and its low bits start the code;
// each continuation byte then adds six bits. For C3 A9, 0x03 shifted left by six, or'ed with 0x29,
// gives U+00E9.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = 0;
    if (b < 0x80) {
      code = b;
    } else if ((b & 0xe0) == 0xc0) {
      extra = 1, code = b & 0x1f;
    } else if ((b & 0xf0) == 0xe0) {
      extra = 2, code = b & 0x0f;
    } else if ((b & 0xf8) == 0xf0) {
      extra = 3, code = b & 0x07;
    } else {
      // Reached by a stray continuation byte (0x80 to 0xbf) or by 0xf8 and above, none of which
      // can start a sequence.
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // The index of the last byte needed must lie inside the text, otherwise the loop below would
    // read past the end of a cut-off sequence.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xc0) != 0x80) ok = false;
      else code = (code << 6) | (c & 0x3f);
    }
    // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 41 yields U+FFFD
    // and then 'A'. The range test matters for four-byte forms, whose 21 bits reach 0x1fffff.
    if (!ok || code > 0x10ffff) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(code);
    i += 1 + extra;
  }
  return out;
}

bitmap_font::bitmap_font(std::string name, int atlas_width, int atlas_height, std::vector<std::uint8_t> atlas_rgba,
                         std::vector<font_glyph> glyphs, double line_height)
    : name_(std::move(name)),
      atlas_width_(atlas_width),
      atlas_height_(atlas_height),
      atlas_(std::move(atlas_rgba)),
      glyphs_(std::move(glyphs)),
      line_height_(line_height) {
  // find() searches by bisection, so the glyphs must be in code order whatever order the caller
  // supplied.
  std::sort(glyphs_.begin(), glyphs_.end(),
            [](const font_glyph& a, const font_glyph& b) { return a.code < b.code; });
}

const font_glyph* bitmap_font::find(char32_t code) const {
  const auto lookup = [this](char32_t c) -> const font_glyph* {
    // lower_bound stops at the first code not below c, which for a missing glyph is its next
    // neighbour; hence the equality test.
    const auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                                     [](const font_glyph& g, char32_t v) { return g.code < v; });
    return (it != glyphs_.end() && it->code == c) ? &*it : nullptr;
  };
  const font_glyph* g = lookup(code);
  return g ? g : lookup(U'?');
}

namespace {

// Splits at "\n" (a "\r" before it is dropped), keeping empty lines.
std::vector<std::u32string> split_lines(std::string_view text) {
  // Starting with one line means empty text still counts as a line, and "a\n" as two, so
  // string_height is never below one line height.
  std::vector<std::u32string> lines(1);
  for (char32_t c : decode_utf8(text)) {
    if (c == U'\n') {
      if (!lines.back().empty() && lines.back().back() == U'\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

}  // namespace

double bitmap_font::string_width(std::string_view text) const {
  double widest = 0;
  for (const std::u32string& line : split_lines(text)) {
    double w = 0;
    for (char32_t c : line) {
      if (const font_glyph* g = find(c)) w += g->advance;
    }
    widest = std::max(widest, w);
  }
  return widest;
}

double bitmap_font::string_height(std::string_view text) const {
  return line_height_ * static_cast<double>(split_lines(text).size());
}

double bitmap_font::text_scale_box(double width, double height, std::string_view text) const {
  const double w = string_width(text), h = string_height(text);
  // Also keeps the divisions below away from zero.
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return 0;
  // The tighter axis decides: text of 100 × 20 in a box of 200 × 50 gives min(2, 2.5) = 2.
  return std::min(width / w, height / h);
}

std::vector<glyph_quad> bitmap_font::layout(std::string_view text, double x, double y, double xscale,
                                            double yscale, halign h, valign v) const {
  const std::vector<std::u32string> lines = split_lines(text);
  // With a line height of 20, three lines and yscale 2 the block is 120 high, so middle alignment
  // starts it 60 above y.
  const double block = line_height_ * static_cast<double>(lines.size()) * yscale;
  double top = y;
  if (v == valign::middle) top -= block / 2;
  if (v == valign::bottom) top -= block;

  std::vector<glyph_quad> quads;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    // Summed through the same find() as the drawing pass, so substituted '?' glyphs count towards
    // the alignment.
    double line_w = 0;
    for (char32_t c : lines[li]) {
      if (const font_glyph* g = find(c)) line_w += g->advance;
    }
    double pen = x;
    if (h == halign::centre) pen -= line_w * xscale / 2;
    if (h == halign::right) pen -= line_w * xscale;
    const double line_top = top + static_cast<double>(li) * line_height_ * yscale;
    for (char32_t c : lines[li]) {
      const font_glyph* g = find(c);
      if (!g) continue;
      // A glyph without pixels, such as a space, yields no quad but still moves the pen.
      if (g->width > 0 && g->height > 0) {
        quads.push_back({g->atlas_x, g->atlas_y, g->width, g->height, pen + g->xoffset * xscale,
                         line_top + g->yoffset * yscale, g->width * xscale, g->height * yscale});
      }
      pen += g->advance * xscale;
    }
  }
  return quads;
}

int bitmap_font::upload(renderer& r) {
  // atlas_ is kept after the upload, so the image can be made again when the renderer no longer
  // knows the id.
  if (atlas_image_ < 0 || !r.image_exists(atlas_image_)) {
    atlas_image_ = r.image_create_from_pixels(atlas_width_, atlas_height_, atlas_.data());
  }
  return atlas_image_;
}

void bitmap_font::draw(renderer& r, float x, float y, std::string_view text, float xscale, float yscale,
                       rgba8 colour, float alpha, halign h, valign v) const {
  if (atlas_image_ < 0) return;
  draw_params p;
  p.xscale = xscale;
  p.yscale = yscale;
  p.tint = colour;
  p.alpha = alpha;
  // Quad positions already include scale and alignment; the size is passed in atlas pixels and
  // scaled through p, so q.w and q.h are not used here.
  for (const glyph_quad& q : layout(text, x, y, xscale, yscale, h, v)) {
    r.draw_image_part(tex_ref::of_image(atlas_image_), q.atlas_x, q.atlas_y, q.width, q.height,
                      static_cast<float>(q.x), static_cast<float>(q.y), p);
  }
}

}  // namespace engine::gfx
