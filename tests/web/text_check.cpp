// Text in the browser: Latin, Arabic, Hebrew, Thai and Chinese laid out by the canvas with sane boxes, lines and
// directions, the style bits giving four looks, white ink with straight alpha, the fonts loaded (the CJK face
// only once a text needs it), and a glyph atlas built from the renderer. The page posts a contact sheet of what
// it drew (shots/text_sheet.png in the runner's folder) for a person to look at.
#include <emscripten.h>

#include <string>
#include <vector>

#include "check.hpp"
#include "engine/text/font_atlas.hpp"
#include "engine/text/text_renderer.hpp"

using engine::text::text_renderer;

namespace {

// A copy of what the renderer reports for one text, so that two results can be compared after the
// single renderer has moved on to another. px holds four bytes a pixel, red, green, blue and
// alpha, row by row, w * h * 4 in all.
struct drawn {
  int w = 0, h = 0, lines = 0;
  bool rtl = false;
  std::vector<std::uint8_t> px;
};

// Top edge of the next picture on the sheet. It grows by each picture's height plus a gap of 8, so
// a picture 40 high at 0 puts the next one at 48.
int sheet_y = 0;

// Renders and puts the image on the page's contact sheet, white ink on dark blue as the game tints it.
drawn render(text_renderer& r, const std::string& text, int size, int style, int max_width) {
  // The renderer keeps this text after the function returns, which is why main() can ask
  // r.cursor_x() about the text it rendered last.
  r.create(text, size, style, max_width);
  // Values in braces are evaluated left to right, so the order here must follow the order of the
  // fields in drawn.
  drawn d{r.width(), r.height(), r.line_count(), r.right_to_left(), r.make()};
  // ImageData throws on a zero width or height, so an empty picture is kept off the sheet.
  if (d.w > 0 && d.h > 0) {
    // The new Uint8ClampedArray copies the bytes out of the program's memory. putImageData
    // overwrites pixels, alpha included, without blending, so the picture goes onto a canvas of
    // its own first and drawImage then blends it over the blue.
    EM_ASM({
      var sheet = document.getElementById('sheet');
      if (!sheet) {
        // Made by the first picture drawn; later calls find it by its id and add to it.
        sheet = document.createElement('canvas');
        sheet.id = 'sheet';
        sheet.width = 900;
        sheet.height = 1400;
        document.body.appendChild(sheet);
        var c = sheet.getContext('2d');
        c.fillStyle = '#1d3557';
        c.fillRect(0, 0, sheet.width, sheet.height);
      }
      var img = new ImageData(new Uint8ClampedArray(HEAPU8.subarray($0, $0 + $1 * $2 * 4)), $1, $2);
      var tmp = document.createElement('canvas');
      tmp.width = $1;
      tmp.height = $2;
      tmp.getContext('2d').putImageData(img, 0, 0);
      var c = sheet.getContext('2d');
      c.strokeStyle = '#e63946';
      c.strokeRect(10.5, $3 + 0.5, $1, $2);
      c.drawImage(tmp, 11, $3 + 1);
    }, d.px.data(), d.w, d.h, sheet_y);
    sheet_y += d.h + 8;
  }
  return d;
}

// Fully transparent pixels must be white as well. With premultiplied alpha a half-covered edge
// would read about 128 instead of 255 and fail. At least one pixel must have alpha above 200, so
// an empty or very faint picture fails too.
bool white_straight_ink(const drawn& d) {
  bool ink = false;
  for (size_t i = 0; i + 3 < d.px.size(); i += 4) {
    if (d.px[i] != 255 || d.px[i + 1] != 255 || d.px[i + 2] != 255) return false;
    if (d.px[i + 3] > 200) ink = true;
  }
  return ink;
}

// Boxes of different size count as different in every pixel of both: 100x40 against 104x44 gives
// 4000 + 4576 = 8576.
int differing_pixels(const drawn& a, const drawn& b) {
  if (a.w != b.w || a.h != b.h) return a.w * a.h + b.w * b.h;
  int n = 0;
  // Starts at 3 to compare alpha alone, since the ink's colour is the same white in every style.
  for (size_t i = 3; i < a.px.size(); i += 4) n += a.px[i] != b.px[i];
  return n;
}

// A file name missing from the page's list reads as not loaded, the same as a face still to come.
bool face_loaded(const char* file) {
  return EM_ASM_INT({
    var f = Module['czFonts'].faces.find(function(f) { return f.file === UTF8ToString($0); });
    return f && f.loaded ? 1 : 0;
  }, file) != 0;
}

}  // namespace

int main() {
  // Faces whose need is not null are passed over here, as they may load later.
  check::expect(EM_ASM_INT({
    return Module['czFonts'].faces.every(function(f) { return f.need !== null || f.loaded; }) ? 1 : 0;
  }) != 0, "every face the first screen needs was loaded before main()");
  // Has to stay ahead of the Chinese texts below, which ask for this face.
  check::expect(!face_loaded("NotoSansCJKsc-Regular.otf"), "the CJK face is not fetched before a text needs it");

  text_renderer r;
  r.set_font_family("Roboto");
  check::expect(text_renderer::family_installed("Roboto") && !text_renderer::family_installed("Comic Nope"),
                "the page knows its own families");

  const drawn latin = render(r, "Colour the bear!", 30, 6, 0);
  check::expect(latin.lines == 1 && !latin.rtl, "a Latin text is one left-to-right line");
  check::expect(latin.w > 150 && latin.w < 400 && latin.h >= 30 && latin.h < 70,
                "its box is sane: " + std::to_string(latin.w) + "x" + std::to_string(latin.h));
  check::expect(white_straight_ink(latin), "its ink is white with the coverage in alpha");
  check::expect(r.cursor_x(0) < r.cursor_x(6) && r.cursor_x(6) < r.width(), "its characters run left to right");

  // The second line must add more than half of the one-line height, although this text is smaller
  // (26 against 30): with a Latin box 40 high, the two lines must exceed 60.
  const drawn two = render(r, "Would you like to rate us?\nYour opinion matters", 26, 6, 0);
  check::expect(two.lines == 2 && two.h > latin.h * 3 / 2, "a line break gives two lines");

  const std::string long_text = "the quick brown fox jumps over the lazy dog and paints the whole zoo";
  const drawn wrapped = render(r, long_text, 26, 6, 190);
  check::expect(wrapped.lines >= 3 && wrapped.w <= 190, "a long text wraps within its width: " +
                std::to_string(wrapped.lines) + " lines, " + std::to_string(wrapped.w) + " wide");
  const drawn word = render(r, "Supercalifragilistic", 30, 6, 60);
  check::expect(word.lines == 1 && word.w > 60, "a single word wider than the width stays whole and overflows");

  const drawn arabic = render(r, "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643 \u0641\u064a \u062d\u062f\u064a\u0642\u0629 \u0627\u0644\u062d\u064a\u0648\u0627\u0646", 30, 4, 0);
  check::expect(arabic.rtl && arabic.lines == 1 && white_straight_ink(arabic), "an Arabic text runs right to left");
  // cursor_x() counts characters in text order, so in a right-to-left text a lower index lies
  // further right.
  check::expect(r.cursor_x(0) > r.cursor_x(10), "its first letter is on the right");
  const drawn arabic_wrap = render(r, "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643 \u0641\u064a \u062d\u062f\u064a\u0642\u0629 \u0627\u0644\u062d\u064a\u0648\u0627\u0646", 30, 4, 150);
  check::expect(arabic_wrap.lines >= 2 && arabic_wrap.w <= 150, "and wraps between its words");

  const drawn hebrew = render(r, "\u05e9\u05dc\u05d5\u05dd \u05dc\u05db\u05d5\u05dc\u05dd", 30, 6, 0);
  check::expect(hebrew.rtl && hebrew.lines == 1 && hebrew.w > 60, "a Hebrew text runs right to left");

  // Thai has no spaces between words; the lines break between the words all the same.
  const std::string thai = "\u0e22\u0e34\u0e19\u0e14\u0e35\u0e15\u0e49\u0e2d\u0e19\u0e23\u0e31\u0e1a\u0e2a\u0e39\u0e48"
                           "\u0e2a\u0e27\u0e19\u0e2a\u0e31\u0e15\u0e27\u0e4c\u0e02\u0e2d\u0e07\u0e40\u0e23\u0e32";
  const drawn thai_one = render(r, thai, 30, 6, 0);
  const drawn thai_wrap = render(r, thai, 30, 6, thai_one.w / 2 + 10);
  check::expect(!thai_one.rtl && thai_one.lines == 1, "a Thai text is one line without a width");
  check::expect(thai_wrap.lines >= 2 && thai_wrap.w <= thai_one.w / 2 + 10, "and several lines within one");

  const std::string chinese = "\u6b22\u8fce\u6765\u5230\u8721\u7b14\u52a8\u7269\u56ed\uff0c\u8bf7\u9009\u62e9\u4e00\u4e2a\u52a8\u7269";
  const drawn zh_one = render(r, chinese, 30, 6, 0);
  check::expect(zh_one.lines == 1 && zh_one.w > 300, "a Chinese text is one line without a width");
  const drawn zh_wrap = render(r, chinese, 30, 6, 200);
  check::expect(zh_wrap.lines >= 2 && zh_wrap.w <= 200, "and breaks between characters within one");
  // The CJK face was asked for by the texts above; it arrives in its own time.
  for (int i = 0; i < 300 && !face_loaded("NotoSansCJKsc-Regular.otf"); ++i) emscripten_sleep(100);
  // The loop above gives up after 300 waits of 100 ms, about 30 seconds. Each sleep hands control
  // back to the browser, without which the font could not finish loading.
  check::expect(face_loaded("NotoSansCJKsc-Regular.otf"), "the CJK face arrives once a text needs it");
  // Rendered afresh, because zh_wrap holds pixels made before the wait.
  const drawn zh_ours = render(r, chinese, 30, 6, 200);
  check::expect(zh_ours.lines >= 2 && zh_ours.w <= 200 && white_straight_ink(zh_ours),
                "texts made after it are laid out with it");

  // The four looks the game uses, 22 differing from 6 in the underline only.
  const drawn s4 = render(r, "Cancel", 30, 4, 0), s5 = render(r, "Cancel", 30, 5, 0);
  // 22 is 6 + 16, so the two styles differ in a single bit.
  const drawn s6 = render(r, "Cancel", 30, 6, 0), s22 = render(r, "Cancel", 30, 22, 0);
  check::expect(differing_pixels(s4, s5) > 50 && differing_pixels(s4, s6) > 50 && differing_pixels(s6, s22) > 50 &&
                    differing_pixels(s5, s6) > 50,
                "styles 4, 5, 6 and 22 look different");
  check::expect(s6.w > s4.w && s6.h > s4.h, "the heavy stroke grows the box");

  r.create("", 30, 6, 0);
  check::expect(r.width() == 0, "an empty text has no image");
  r.create("abc", 30, 6, 0);
  std::vector<std::uint8_t> small(4);
  check::expect(!r.make(small.data(), 1, 1), "a buffer of the wrong size is refused");
  // Neither 0xFF nor 0xFE can occur in UTF-8; each becomes its own U+FFFD, the three bytes EF BF
  // BD.
  r.create("\xff\xfe ok", 30, 6, 0);
  check::expect(r.width() > 0 && r.text() == "\xef\xbf\xbd\xef\xbf\xbd ok", "invalid UTF-8 is replaced, never fatal");

  engine::text::font_atlas_options options;
  options.name = "digits";
  options.size = 28;
  options.style = 5;
  const engine::gfx::bitmap_font font = engine::text::make_bitmap_font(r, options);
  const engine::gfx::font_glyph* zero = font.find(U'0');
  const engine::gfx::font_glyph* space = font.find(U' ');
  // A space has to move the pen on yet has nothing to draw, hence an advance above zero with a
  // width of zero.
  check::expect(zero && zero->advance > 8 && zero->width > 0 && space && space->advance > 0 && space->width == 0,
                "a glyph atlas is built from the renderer");

  EM_ASM({
    var sheet = document.getElementById('sheet');
    if (sheet) fetch('/shot/text_sheet.png', {method: 'POST', body: sheet.toDataURL('image/png')});
  });
  // The fetch above is not awaited; the pause gives the upload time to go out before the verdict
  // is posted.
  emscripten_sleep(500);
  check::verdict();
  return 0;
}
