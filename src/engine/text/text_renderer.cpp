// Pango/Cairo implementation of the text renderer (see text_renderer.hpp).
// Each renderer keeps its own Pango font map and context, so two renderers (or two tests) never share layout
// state; fontconfig's own configuration is process-wide and only read here.
#include "engine/text/text_renderer.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <strings.h>

#include "engine/runtime/log.hpp"

namespace engine::text {

namespace {

// Families tried after the chosen one, so every script of the game lands on a Noto font by coverage rather
// than on whatever fontconfig ranks first for "sans-serif". Han falls to the simplified Chinese forms.
constexpr const char* SCRIPT_FAMILIES =
    "Noto Sans,Noto Sans Arabic,Noto Sans Hebrew,Noto Sans Thai,Noto Sans CJK SC,sans-serif";

std::string valid_utf8(std::string_view text) {
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

}  // namespace

struct text_renderer::impl {
  PangoFontMap* font_map = nullptr;
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  double stroke = 0;  // heavy style's stroke width in pixels, 0 when off
  std::set<std::string> warned_families;
  bool warned_tofu = false;

  impl() {
    font_map = pango_cairo_font_map_new();
    context = pango_font_map_create_context(font_map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Unhinted metrics: a text's width then scales smoothly with its size, which the fitting loops rely on.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    layout = pango_layout_new(context);
  }
  ~impl() {
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(font_map);
  }
};

text_renderer::text_renderer() : impl_(std::make_unique<impl>()) {}
text_renderer::~text_renderer() = default;

bool text_renderer::family_installed(std::string_view family) {
  if (family.empty()) return false;
  std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* got = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i) {
      if (strcasecmp(reinterpret_cast<const char*>(got), name.c_str()) == 0) {
        found = true;
        break;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

void text_renderer::set_font_family(std::string_view family) {
  family_ = std::string(family);
  if (family_.empty() || family_installed(family_)) return;
  if (impl_->warned_families.insert(family_).second) {
    log_warn(str("text: font family \"", family_, "\" is not installed; texts fall back to ",
                 DEFAULT_FAMILY, " and the other Noto fonts"));
  }
}

void text_renderer::create(std::string_view text, int size, int style, int max_width) {
  impl& m = *impl_;
  text_ = valid_utf8(text);
  size = std::clamp(size, 1, MAX_SIZE);
  max_width = std::min(max_width, MAX_SIDE);
  const text_style s = text_style::from_bits(style);

  std::string families = family_.empty() ? std::string(DEFAULT_FAMILY) : family_;
  families += ",";
  families += SCRIPT_FAMILIES;
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, families.c_str());
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  pango_font_description_set_weight(desc, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(m.layout, desc);
  pango_font_description_free(desc);

  PangoAttrList* attrs = pango_attr_list_new();
  if (s.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  pango_layout_set_attributes(m.layout, attrs);
  pango_attr_list_unref(attrs);

  pango_layout_set_alignment(m.layout, s.centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  // Lines start at their paragraph's own side: Arabic, Persian and Hebrew paragraphs run from the right.
  pango_layout_set_auto_dir(m.layout, TRUE);

  m.stroke = s.heavy ? size * HEAVY_STROKE : 0.0;
  // The stroke grows the ink by half its width on every side, plus a pixel of anti-aliasing.
  const int pad = s.heavy ? static_cast<int>(std::ceil(m.stroke / 2)) + 1 : 0;
  if (max_width > 0) {
    // Wrap inside the padding, so a wrapped text's box still fits the width asked for.
    pango_layout_set_width(m.layout, std::max(1, max_width - 2 * pad) * PANGO_SCALE);
    // Lines break between words (and where Thai, Chinese and Korean allow); a single word wider than the
    // width stays whole and overflows, so the caller's fitting loop sees it and shrinks the size.
    pango_layout_set_wrap(m.layout, PANGO_WRAP_WORD);
  } else {
    pango_layout_set_width(m.layout, -1);
  }
  pango_layout_set_text(m.layout, text_.c_str(), static_cast<int>(text_.size()));

  PangoRectangle ink{}, logical{};
  pango_layout_get_pixel_extents(m.layout, &ink, &logical);
  // The box holds the logical extents and any ink that overhangs them (marks above Vietnamese capitals,
  // Arabic tails, italic slants).
  int left = logical.x, top = logical.y;
  int right = logical.x + logical.width, bottom = logical.y + logical.height;
  if (ink.width > 0 && ink.height > 0) {
    left = std::min(left, ink.x);
    top = std::min(top, ink.y);
    right = std::max(right, ink.x + ink.width);
    bottom = std::max(bottom, ink.y + ink.height);
  }
  layout_x_ = pad - left;
  layout_y_ = pad - top;
  logical_width_ = logical.width;
  logical_height_ = logical.height;
  // Nothing to draw (an empty text) gives a zero width, which callers read as "no image".
  width_ = (logical.width <= 0 && ink.width <= 0) ? 0 : std::min(right - left + 2 * pad, MAX_SIDE);
  height_ = std::min(bottom - top + 2 * pad, MAX_SIDE);
  if (right - left + 2 * pad > MAX_SIDE || bottom - top + 2 * pad > MAX_SIDE) {
    log_warn(str("text: box of \"", text_.substr(0, 40), "\" is larger than ", MAX_SIDE,
                 " pixels; clipped"));
  }

  const int unknown = pango_layout_get_unknown_glyphs_count(m.layout);
  if (unknown > 0 && !m.warned_tofu) {
    m.warned_tofu = true;
    log_warn(str("text: ", unknown, " characters of \"", text_.substr(0, 40),
                 "\" have no installed font (are fonts-noto-core and fonts-noto-cjk installed?)"));
  }
}

bool text_renderer::make(std::uint8_t* rgba, int buffer_width, int buffer_height) const {
  if (buffer_width != width_ || buffer_height != height_ || (!rgba && width_ * height_ > 0)) {
    log_error(str("text: make() got a ", buffer_width, "x", buffer_height, " buffer for a ", width_, "x",
                  height_, " text; did you read width() and height() after the last create()?"));
    return false;
  }
  if (width_ <= 0 || height_ <= 0) return true;
  const impl& m = *impl_;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_translate(cr, layout_x_, layout_y_);
  pango_cairo_show_layout(cr, m.layout);
  if (m.stroke > 0) {
    pango_cairo_layout_path(cr, m.layout);
    cairo_set_line_width(cr, m.stroke);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word a pixel; we hand out straight RGBA bytes.
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* out = rgba + static_cast<std::size_t>(y) * width_ * 4;
    for (int x = 0; x < width_; ++x, out += 4) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      if (a == 0) {
        out[0] = out[1] = out[2] = 255;
        out[3] = 0;
        continue;
      }
      const auto unpremultiply = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
      };
      out[0] = unpremultiply((p >> 16) & 0xff);
      out[1] = unpremultiply((p >> 8) & 0xff);
      out[2] = unpremultiply(p & 0xff);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

std::vector<std::uint8_t> text_renderer::make() const {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(std::max(0, width_)) * std::max(0, height_) * 4);
  make(pixels.data(), width_, height_);
  return pixels;
}

int text_renderer::line_count() const { return pango_layout_get_line_count(impl_->layout); }

int text_renderer::unknown_glyph_count() const { return pango_layout_get_unknown_glyphs_count(impl_->layout); }

int text_renderer::cursor_x(std::size_t byte_index) const {
  PangoRectangle pos{};
  pango_layout_index_to_pos(impl_->layout, static_cast<int>(std::min(byte_index, text_.size())), &pos);
  return static_cast<int>(std::lround(pos.x / static_cast<double>(PANGO_SCALE) + layout_x_));
}

bool text_renderer::right_to_left() const {
  PangoLayoutLine* line = pango_layout_get_line_readonly(impl_->layout, 0);
  return line && line->resolved_dir == PANGO_DIRECTION_RTL;
}

}  // namespace engine::text

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its configuration and font caches for the whole process and frees them only in FcFini,
// which Pango never calls (other Pango objects may still hold them). LeakSanitizer would report them at the
// exit of every program that lays out text, so sanitised builds are told they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
