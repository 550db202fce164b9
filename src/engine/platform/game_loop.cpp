/*
 * Runs each frame from input to pacing and supplies the world's animation and drawing hooks.
 * step_once pumps the front end, sets the world's clock, collects the shot names and passes itself
 * to the world as the hooks for run_frame. Those names wait in shots_ until present writes them,
 * so a request must be taken before the frame runs. Background tasks, after_frame and the null
 * audio device follow, and pacing comes last.
 */
#include "engine/platform/game_loop.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/mixer.hpp"
#include "engine/gfx/png_io.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_host.hpp"
#include "engine/runtime/background.hpp"
#include "engine/runtime/log.hpp"

namespace engine::platform {

game_loop::game_loop(world& w, frontend& fe, gfx::renderer& gfx, rig_host* rigs, audio::mixer* mixer,
                     loop_settings settings)
    : world_(w), fe_(fe), gfx_(gfx), rigs_(rigs), mixer_(mixer), settings_(std::move(settings)), overlay_(gfx) {
  if (mixer_ && fe_.headless()) null_audio_.emplace(*mixer_);
  world_.set_frames_paced(fe_.paced());
  // The window's frame buffer is made with the window, not in the first frame.
  gfx_.prepare_window(fe_.window_w(), fe_.window_h());
  if (!settings_.screenshot_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(settings_.screenshot_dir, ec);
    // A folder that cannot be made is only logged; the run goes on, and a shot that then fails to
    // save logs its own error.
    if (ec) log_error(str("screenshots: cannot make folder ", settings_.screenshot_dir, ": ", ec.message()));
  }
}

int game_loop::run() {
  while (step_once()) {
  }
  // Quitting through the front end or reaching the frame limit gives 0; only an exit the game
  // asked for carries its own code.
  return world_.exit_requested() ? world_.exit_code() : 0;
}

bool game_loop::step_once() {
  // Quitting here leaves before background_frame_begin, so no begin is left without its end.
  if (!fe_.pump(world_)) return false;
  world_.set_now(fe_.now_seconds());
  shots_ = fe_.take_shot_requests();
  // Read before run_frame, so the limit below tests the number this step began with: with frames =
  // 10, the step that starts at world frame 10 is the last.
  const long frame = static_cast<long>(world_.frame());
  // Where the tasks share the loop's core, they wait at their checkpoints until the frame's work is done.
  background_frame_begin(world_.frames_paced());
  world_.run_frame(*this);
  // Slow work waiting beside the frame loop gets its turn (only where it shares the loop's one thread).
  run_background_tasks();
  if (after_frame) after_frame();
  // The null device consumes exactly one frame of samples per game frame, so sounds end on time in tests.
  if (null_audio_) null_audio_->frame(world_.fps());
  background_frame_end();
  // Both end tests sit after background_frame_end, which keeps begin and end paired, and before
  // pace, so the last step does not wait.
  if (world_.exit_requested()) return false;
  if (settings_.frames >= 0 && frame >= settings_.frames) return false;
  fe_.pace(world_.fps());
  return true;
}

void game_loop::animate(entity& e) {
  if (e.image.rig) {
    // step_frame gives the number of loops completed, and the handler runs once for each. A
    // handler may end the entity, so exists() is asked again before every call.
    const int loops = e.image.rig->step_frame(e.image_index, e.image_speed, world_.fps());
    for (int i = 0; i < loops && e.exists(); ++i) e.on_animation_end();
    return;
  }
  if (e.image.sprite >= 0) {
    const gfx::image* img = gfx_.image_get(e.image.sprite);
    // A missing image or a single frame leaves the index alone and never reports an animation end.
    if (!img || img->frames.size() <= 1) return;
    const double n = static_cast<double>(img->frames.size());
    e.image_index += e.image_speed * img->speed;
    // Each time the index runs past the last frame (or before the first, backwards) the animation has ended.
    if (e.image_index >= n) {
      // Keeps the overshoot so the speed stays even: with 4 frames, 9.5 becomes 1.5. However many
      // passes one step covers, the handler runs once, unlike for rigs.
      e.image_index = std::fmod(e.image_index, n);
      e.on_animation_end();
    } else if (e.image_index < 0) {
      // fmod keeps the sign of its first argument, hence the added n: with 4 frames, -0.5 stays
      // -0.5 and becomes 3.5.
      e.image_index = std::fmod(e.image_index, n) + n;
      e.on_animation_end();
    }
  }
}

void game_loop::draw_self(entity& e) {
  // A rig without a rig host falls through to the entity's sprite, if it has one.
  if (e.image.rig && rigs_) {
    const rig_placement at{e.x, e.y, e.image_xscale, e.image_yscale, e.image_angle};
    e.image.rig->draw(*rigs_, at, e.image_blend, e.image_alpha);
    return;
  }
  if (e.image.sprite >= 0) {
    gfx::draw_params p;
    p.xscale = static_cast<float>(e.image_xscale);
    p.yscale = static_cast<float>(e.image_yscale);
    p.angle = static_cast<float>(e.image_angle);
    // The blend colour is packed as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0. Opacity travels
    // separately in p.alpha.
    p.tint = {static_cast<uint8_t>(e.image_blend >> 16), static_cast<uint8_t>(e.image_blend >> 8),
              static_cast<uint8_t>(e.image_blend), 255};
    p.alpha = static_cast<float>(e.image_alpha);
    // The index keeps its fraction between frames for timing; floor picks the picture, so 2.7
    // shows frame 2.
    gfx_.draw_image(gfx::tex_ref::of_image(e.image.sprite, static_cast<int>(std::floor(e.image_index))),
                    static_cast<float>(e.x), static_cast<float>(e.y), p);
  }
}

void game_loop::begin_draw() {
  const view_state& v = world_.view();
  gfx_.begin_frame(v.window_w, v.window_h);
  const int main = gfx_.main_target();
  // The target is made on first use and again when the display size changes; otherwise it is
  // reused.
  if (main < 0 || gfx_.target_w(main) != v.display_w || gfx_.target_h(main) != v.display_h)
    gfx_.main_target_create(v.display_w, v.display_h);
  gfx_.set_world_view(v.x, v.y, v.w, v.h);
  if (gfx_.push_target(gfx_.main_target())) {
    const uint32_t c = world_.room_clear_colour();
    gfx_.clear({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255}, 1);
    gfx_.pop_target();
  }
}

void game_loop::begin_gui() { gfx_.begin_gui(); }

void game_loop::end_gui() {
  const view_state& v = world_.view();
  overlay_.draw(world_, v.window_w, v.window_h);
  if (draw_overlay) draw_overlay();
  gfx_.end_gui();
}

void game_loop::present() {
  const gfx::pixmap& frame = gfx_.compose();
  fe_.show(frame.px.data(), frame.w, frame.h);
  const long n = static_cast<long>(world_.frame());
  for (const std::string& shot : shots_) write_frame_png(shot);
  // Testing every > 0 first also guards the modulo against zero. With every = 30, frame 60 is
  // written as frame_00060.png.
  if (settings_.every > 0 && n % settings_.every == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05ld.png", n);
    write_frame_png(name);
  }
}

void game_loop::write_frame_png(const std::string& file_name) {
  if (settings_.screenshot_dir.empty()) {
    log_warn(str("screenshot ", file_name, " asked for without --screenshot DIR; not written"));
    return;
  }
  const auto path = std::filesystem::path(settings_.screenshot_dir) / file_name;
  if (!gfx::png_save(path.string(), gfx_.window_frame())) log_error(str("screenshot: cannot write ", path.string()));
}

}  // namespace engine::platform
