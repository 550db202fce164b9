// textsheet: renders every interface text of the twenty languages in the four styles of the game into one
// PNG, each text image with its box (grey) and its origin (red cross), and below them the bitmap fonts.
//   textsheet --out sheet.png [--lang CODE] [--size N] [--family NAME]
// --lang limits the sheet to one language (a close look); --size is the text size (default 20).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/runtime/log.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/locale/fonts.hpp"
#include "game/locale/text_image.hpp"
#include "game/locale/text_tables.hpp"

namespace {

// The width is fixed while the height is worked out in main after layout, so more languages or
// larger text make the sheet taller, not wider.
constexpr int SHEET_WIDTH = 2200;
constexpr int MARGIN = 16;
constexpr int LABEL_WIDTH = 70;
constexpr int GAP = 14;
// The styles each language is laid out in, one block of rows apiece; the heading text in main
// describes these same four numbers and has to change with them.
const int STYLES[] = {4, 5, 6, 22};

struct options {
  std::string out;
  std::string lang;
  std::string family;
  int size = 20;
};

struct rgb {
  double r, g, b;
};

// A straight-alpha white text buffer as a premultiplied Cairo surface tinted `tint`.
cairo_surface_t* tinted_surface(const std::vector<std::uint8_t>& rgba, int w, int h, rgb tint) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo needs a flush before its pixels are written directly, and cairo_surface_mark_dirty
  // afterwards so that it notices the change.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  // The stride counts bytes and may exceed w * 4, so the row offset is added to the byte pointer
  // before the cast to 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      const double a = p[3] / 255.0;
      const auto c = [a](double tint_c, std::uint8_t v) {
        // Tint times source colour times alpha, rounded to nearest. A tint of 0.5 on a white pixel
        // with alpha 128 gives 64. With a tint of at most 1 the result cannot exceed alpha, as
        // premultiplied pixels require.
        return static_cast<std::uint32_t>(tint_c * (v / 255.0) * a * 255 + 0.5);
      };
      row[x] = (static_cast<std::uint32_t>(p[3]) << 24) | (c(tint.r, p[0]) << 16) | (c(tint.g, p[1]) << 8) |
               c(tint.b, p[2]);
    }
  }
  cairo_surface_mark_dirty(s);
  // Ownership passes to the caller, who releases the surface with cairo_surface_destroy.
  return s;
}

// y is the baseline of the text, not its top. The call leaves its font and grey colour set on cr,
// so a caller must set its own source before drawing again.
void label(cairo_t* cr, double x, double y, const std::string& text, double size = 13) {
  cairo_select_font_face(cr, "Noto Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.4);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// One rendered text waiting to be drawn: x, y is the top left corner on the sheet, ox, oy the
// origin measured from that corner, and rgba holds w * h * 4 bytes.
struct placed {
  double x, y;
  int w, h;
  float ox, oy;
  std::vector<std::uint8_t> rgba;
};

void draw_placed(cairo_t* cr, const placed& p, rgb tint) {
  cairo_set_source_rgb(cr, 0.82, 0.82, 0.86);
  cairo_set_line_width(cr, 1);
  // The half pixel offset makes the one pixel line sharp and keeps it outside the image: at x =
  // 100 and w = 50 it covers columns 99 and 150, while the image fills 100 to 149.
  cairo_rectangle(cr, p.x - 0.5, p.y - 0.5, p.w + 1, p.h + 1);
  cairo_stroke(cr);
  cairo_surface_t* s = tinted_surface(p.rgba, p.w, p.h, tint);
  cairo_set_source_surface(cr, s, p.x, p.y);
  cairo_paint(cr);
  // This drops only our reference; cr keeps the surface alive until another source is set.
  cairo_surface_destroy(s);
  cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
  const double cx = p.x + p.ox + 0.5, cy = p.y + p.oy + 0.5;
  cairo_move_to(cr, cx - 4, cy);
  cairo_line_to(cr, cx + 4, cy);
  cairo_move_to(cr, cx, cy - 4);
  cairo_line_to(cr, cx, cy + 4);
  cairo_stroke(cr);
}

// Lays one language's texts out in rows: one row (or more, when full) per style.
double lay_out_language(engine::text::text_renderer& r, const game::loc_language& lang, int size, double y,
                        std::vector<std::pair<std::string, double>>& labels, std::vector<placed>& out) {
  for (int style : STYLES) {
    // Recorded before any wrapping, so the label stands beside the first row of its style.
    labels.emplace_back(std::string(lang.code) + " " + std::to_string(style), y);
    double x = MARGIN + LABEL_WIDTH, row_h = 0;
    for (std::string_view text : lang.texts) {
      // create must come first, since the size and pixels read on the next line belong to the text
      // it laid out.
      r.create(text, size, style, 0);
      placed p{0, 0, r.width(), r.height(), 0, 0, r.make()};
      // Wraps when the image would pass the right margin at 2184: at x = 2000 a width of 190 moves
      // to a new row at x = 86. The second test leaves a text too wide for a whole row where it
      // is, rather than adding an empty row.
      if (x + p.w > SHEET_WIDTH - MARGIN && x > MARGIN + LABEL_WIDTH) {
        x = MARGIN + LABEL_WIDTH;
        y += row_h + 6;
        row_h = 0;
      }
      p.x = x, p.y = y;
      game::ink_centre(p.rgba.data(), p.w, p.h, p.ox, p.oy);
      x += p.w + GAP;
      row_h = std::max<double>(row_h, p.h);
      out.push_back(std::move(p));
    }
    y += row_h + 8;
  }
  // With the 8 added after the last row this leaves 18 pixels below the language, and main draws
  // its dividing line inside that space.
  return y + 10;
}

void draw_bitmap_text(cairo_t* cr, const engine::gfx::bitmap_font& f, cairo_surface_t* atlas, double x, double y,
                      const char* text, double scale) {
  for (const engine::gfx::glyph_quad& q :
       f.layout(text, x, y, scale, scale, engine::gfx::halign::left, engine::gfx::valign::top)) {
    // Each glyph is cut from the atlas by a clip set in sheet coordinates, before the transform.
    // With scale 2, q.x = 500 and q.atlas_x = 40, atlas column 45 lands at (45 - 40) * 2 + 500 =
    // 510. Without the clip the whole atlas would be painted, and without the restore the clips
    // would intersect.
    cairo_save(cr);
    cairo_rectangle(cr, q.x, q.y, q.w, q.h);
    cairo_clip(cr);
    cairo_translate(cr, q.x, q.y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, atlas, -q.atlas_x, -q.atlas_y);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

bool parse(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last without its value fails every test below and is refused like an unknown
    // one.
    const bool has_value = i + 1 < argc;
    if (a == "--out" && has_value) {
      o.out = argv[++i];
    } else if (a == "--lang" && has_value) {
      o.lang = argv[++i];
    } else if (a == "--family" && has_value) {
      o.family = argv[++i];
    } else if (a == "--size" && has_value) {
      // atoi turns text that is not a number into 0, which the clamp raises to 6.
      o.size = std::clamp(std::atoi(argv[++i]), 6, 120);
    } else {
      return false;
    }
  }
  return !o.out.empty();
}

}  // namespace

// Texts are laid out first because the sheet's height depends on them, then everything is drawn
// and written. Returns 2 for bad arguments or an unknown language, 1 when the PNG cannot be
// written or glyphs are missing, otherwise 0.
int main(int argc, char** argv) {
  options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: textsheet --out sheet.png [--lang CODE] [--size N] [--family NAME]\n");
    return 2;
  }
  engine::text::text_renderer r;
  // Set before any text is created, so the sheet and the bitmap fonts built from r share the
  // family.
  if (!o.family.empty()) r.set_font_family(o.family);

  std::vector<placed> texts;
  std::vector<std::pair<std::string, double>> labels;
  std::vector<double> rules;
  double y = MARGIN + 30;
  int tofu = 0;
  const auto started = std::chrono::steady_clock::now();
  for (const game::loc_language& lang : game::LOC_TEXTS) {
    if (!o.lang.empty() && lang.code != o.lang) continue;
    y = lay_out_language(r, lang, o.size, y, labels, texts);
    // A separate pass in a single style counts a missing glyph once per text rather than once per
    // style.
    for (std::string_view t : lang.texts) {
      r.create(t, o.size, 6, 0);
      tofu += r.unknown_glyph_count();
    }
    rules.push_back(y - 8);
  }
  const double texts_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // Every language laid out adds labels, so an empty list means that none matched.
  if (labels.empty()) {
    std::fprintf(stderr, "textsheet: no language \"%s\"\n", o.lang.c_str());
    return 2;
  }

  const auto fonts_started = std::chrono::steady_clock::now();
  const engine::gfx::bitmap_font fonts[] = {game::make_fnt_default(r), game::make_fnt_age(r)};
  const double fonts_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fonts_started).count();
  const double fonts_top = y + 10;
  double fonts_h = 0;
  // The same expression advances fy in the drawing loop; change both together, or the fonts run
  // off the sheet or leave a gap. An atlas 128 high with a line height of 40 takes 168.
  for (const auto& f : fonts) fonts_h += std::max<double>(f.atlas_height(), f.line_height() * 2) + 40;
  const int height = static_cast<int>(fonts_top + fonts_h + MARGIN);

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SHEET_WIDTH, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  label(cr, MARGIN, MARGIN + 12,
        "styles: 4 centred | 5 bold | 6 heavy | 22 heavy underlined   size " + std::to_string(o.size) +
            "   family " + (o.family.empty() ? std::string(engine::text::text_renderer::DEFAULT_FAMILY) : o.family) +
            "   missing glyphs: " + std::to_string(tofu) + "   grey: image box, red: origin",
        14);
  for (const auto& [text, ly] : labels) label(cr, MARGIN, ly + o.size, text);
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.93);
  for (double ry : rules) {
    cairo_rectangle(cr, MARGIN, ry, SHEET_WIDTH - 2 * MARGIN, 1);
    cairo_fill(cr);
  }
  const rgb ink{0.19, 0.56, 0.87};  // the buttons' text colour (49, 144, 223)
  for (const placed& p : texts) draw_placed(cr, p, {0.1, 0.1, 0.15});
  (void)ink;

  double fy = fonts_top;
  for (const auto& f : fonts) {
    label(cr, MARGIN, fy + 14, f.name() + " atlas " + std::to_string(f.atlas_width()) + "x" +
                                   std::to_string(f.atlas_height()));
    // One tinted atlas serves for the full view and both samples, so it is released only after the
    // last of them.
    cairo_surface_t* atlas = tinted_surface(f.atlas_rgba(), f.atlas_width(), f.atlas_height(), ink);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.96);
    cairo_rectangle(cr, MARGIN, fy + 20, f.atlas_width(), f.atlas_height());
    cairo_fill(cr);
    cairo_set_source_surface(cr, atlas, MARGIN, fy + 20);
    cairo_paint(cr);
    const double tx = MARGIN + f.atlas_width() + 40;
    draw_bitmap_text(cr, f, atlas, tx, fy + 20, "10 + 0 = ?   7   ----   2011", 1.0);
    // The sample is drawn at the scale returned for a 300 by 60 box, and the outline below marks
    // that box to show the fit.
    const double s = f.text_scale_box(300, 60, "3 + 4 = ?");
    draw_bitmap_text(cr, f, atlas, tx, fy + 30 + f.line_height(), "3 + 4 = ?", s);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.85);
    cairo_rectangle(cr, tx - 0.5, fy + 30 + f.line_height() - 0.5, 301, 61);
    cairo_stroke(cr);
    cairo_surface_destroy(atlas);
    fy += std::max<double>(f.atlas_height(), f.line_height() * 2) + 40;
  }

  cairo_destroy(cr);
  const cairo_status_t st = cairo_surface_write_to_png(sheet, o.out.c_str());
  cairo_surface_destroy(sheet);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "textsheet: cannot write %s: %s\n", o.out.c_str(), cairo_status_to_string(st));
    return 1;
  }
  // Each text was laid out and rasterised once for the sheet and laid out once more for the glyph count.
  std::printf("textsheet: wrote %s (%d texts, %d missing glyphs); %.2f ms a text, %.1f ms for both fonts\n",
              o.out.c_str(), static_cast<int>(texts.size()), tofu, texts_ms / std::max<std::size_t>(1, texts.size()),
              fonts_ms);
  // Missing glyphs give a failing exit code even though the PNG was written, so a script can
  // detect them.
  return tofu == 0 ? 0 : 1;
}
