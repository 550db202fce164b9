/*
 * Draws up to two boxed messages over the frame, a toast near the bottom and a message near the
 * top. Each frame draw() asks the services host for both texts, prepare() renders a text to an
 * image only when it or its size has changed, and draw_box() centres that image on a padded box.
 * Each line owns its image, and release() both deletes it and resets the line.
 */
#include "engine/platform/system_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/world.hpp"
#include "engine/services/host.hpp"
#include "engine/text/text_renderer.hpp"
#include "engine/text/text_style.hpp"

namespace engine::platform {

namespace {
// A dark grey box that reads on every scene, with white text.
constexpr gfx::rgba8 BOX{40, 40, 40, 255};
constexpr float BOX_ALPHA = 0.88f;
}  // namespace

system_overlay::~system_overlay() {
  release(toast_);
  release(message_);
}

void system_overlay::release(line& l) {
  if (l.image >= 0) gfx_.image_delete(l.image);
  l = {};
}

bool system_overlay::prepare(world& w, line& l, const std::string& text, int size, int max_width) {
  if (text.empty()) {
    release(l);
    return false;
  }
  if (l.image >= 0 && l.text == text && l.size == size) return true;
  release(l);
  text::text_renderer* tr = w.ctx().text;
  if (!tr) return false;
  tr->create(text, size, text::STYLE_CENTRED | text::STYLE_BOLD, max_width);
  if (tr->width() <= 0 || tr->height() <= 0) return false;
  const std::vector<uint8_t> px = tr->make();
  l.image = gfx_.image_create_from_pixels(tr->width(), tr->height(), px.data());
  l.text = text;
  l.size = size;
  return l.image >= 0;
}

void system_overlay::draw_box(const line& l, int window_w, double y, bool from_top) {
  const gfx::image* img = gfx_.image_get(l.image);
  if (!img) return;
  const float pad = std::round(l.size * 0.6f);
  const float bw = static_cast<float>(img->w()) + 2 * pad, bh = static_cast<float>(img->h()) + 2 * pad;
  const float x1 = std::round((static_cast<float>(window_w) - bw) / 2);
  // For the toast y is the bottom edge, so a wrapped text grows upwards: in a window 1000 high the
  // box ends at 940.
  const float y1 = std::round(static_cast<float>(from_top ? y : y - bh));
  gfx_.fill_rect(x1, y1, x1 + bw, y1 + bh, BOX, BOX_ALPHA);
  gfx_.draw_image(gfx::tex_ref::of_image(l.image), x1 + pad, y1 + pad);
}

void system_overlay::draw(world& w, int window_w, int window_h) {
  if (window_w <= 0 || window_h <= 0) return;
  services::host* host = w.ctx().services;
  if (host) {
    if (auto m = host->take_screen_message()) {
      message_text_ = *m;
      // Counted in frames: 3 seconds at 60 fps is 180. A newer message replaces the text and
      // restarts the count.
      message_frames_ = std::lround(MESSAGE_SECONDS * w.fps());
    }
  }
  // Clearing the text makes prepare() below release the image in this same frame.
  if (message_frames_ > 0 && --message_frames_ == 0) message_text_.clear();
  // Sized by the window's height, like the rest of the frame; wrapped inside nine tenths of its width.
  const int size = std::max(14, window_h / 28);
  const int max_width = window_w * 9 / 10;
  if (prepare(w, toast_, host ? host->toast_text() : std::string(), size, max_width))
    draw_box(toast_, window_w, window_h * 0.94, false);
  if (prepare(w, message_, message_text_, size, max_width)) draw_box(message_, window_w, window_h * 0.06, true);
}

}  // namespace engine::platform
