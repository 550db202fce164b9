/*
 * Drives the desktop window through SDL2. Each frame pump() turns SDL's events into the world's
 * touches and key names, show() uploads the composed RGBA picture to a streaming texture and
 * presents it, and pace() waits until the next frame is due. Mouse positions arrive in window
 * points and finger positions as fractions of the window; both become pixels, using the sizes
 * refresh_size() keeps, before they are mapped to world and GUI coordinates. A failed start leaves
 * the window null, so ok() has to be checked before the frame loop begins.
 */
#include "engine/platform/sdl_frontend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "engine/gfx/png_io.hpp"
#include "engine/runtime/log.hpp"

namespace engine::platform {

bool sdl_frontend::display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display, hence the test of the first character.
  return (x && *x) || (wl && *wl);
}

sdl_frontend::sdl_frontend(const std::string& title, int width, int height, bool fullscreen) {
  // A finger must not also arrive as the mouse, nor the mouse as a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log_error(str("window: SDL could not start video: ", SDL_GetError()));
    return;
  }
  // With high DPI the drawable can have more pixels than the window has points, so the two sizes
  // are tracked apart.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Stored before the window exists, so a start in full screen still has a windowed size to
  // report.
  windowed_w_ = width;
  windowed_h_ = height;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) {
    log_error(str("window: cannot open a ", width, "x", height, " window: ", SDL_GetError()));
    return;
  }
  SDL_SetWindowMinimumSize(window_, 320, 200);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // The software renderer is asked for without vsync, so the frame rate then rests on pace()
  // alone.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    log_error(str("window: no renderer: ", SDL_GetError()));
    // ok() looks only at the window, so a window without a renderer is taken down to report the
    // failure.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  fullscreen_ = fullscreen;
  SDL_DisableScreenSaver();
  refresh_size();
}

sdl_frontend::~sdl_frontend() {
  // Reverse order of creation: destroying the renderer also frees its textures, so the texture has
  // to go first.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_EnableScreenSaver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void sdl_frontend::refresh_size() {
  SDL_GetWindowSize(window_, &point_w_, &point_h_);
  // The size is remembered only when both our flag and SDL's say windowed, so the full-screen size
  // does not replace the one to go back to.
  if (!fullscreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
    windowed_w_ = point_w_;
    windowed_h_ = point_h_;
  }
  // Without an answer from the renderer one pixel per point is assumed, which makes pump()'s mouse
  // scale 1.
  if (SDL_GetRendererOutputSize(renderer_, &pixel_w_, &pixel_h_) != 0) {
    pixel_w_ = point_w_;
    pixel_h_ = point_h_;
  }
}

void sdl_frontend::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  refresh_size();
}

void sdl_frontend::windowed_size(int& w, int& h) const {
  // In full screen the window is the screen's size; the size to remember is the one it had before.
  w = windowed_w_;
  h = windowed_h_;
}

bool sdl_frontend::set_icon(const std::string& png_path) {
  if (!window_) return false;
  gfx::pixmap icon;
  if (!gfx::png_load(png_path, icon) || icon.empty()) return false;
  // The surface borrows the icon's pixels, so it must be freed while the pixmap is alive; SDL
  // keeps its own copy for the window. The pitch is 4 bytes a pixel, 256 for an icon 64 wide.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.px.data(), icon.w, icon.h, 32, icon.w * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
  return true;
}

void sdl_frontend::set_power_saving(bool on) {
  if (on) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

namespace {

std::string key_name(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  // Letters arrive as "A"; the game's test keys are lower-case names.
  if (name.size() == 1) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace

bool sdl_frontend::pump(world& w) {
  input_state& in = w.input();
  in.begin_frame();
  view_state& v = w.view();
  refresh_size();
  v.window_w = pixel_w_;
  v.window_h = pixel_h_;
  // GUI coordinates only lose the margin around the display: in a window 1000 wide with a display
  // 800 wide the margin is 100, so pixel 300 is GUI 200.
  auto place = [&](touch_point& t, double px, double py) {
    t.x = v.window_to_world_x(px);
    t.y = v.window_to_world_y(py);
    t.gui_x = px - (v.window_w - v.display_w) / 2.0;
    t.gui_y = py - (v.window_h - v.display_h) / 2.0;
  };
  // Pixels per point for the mouse: 1600 pixels over 800 points gives 2, so a click at point 100
  // lands on pixel 200. A zero-sized window falls back to 1 instead of dividing by zero.
  const double sx = point_w_ > 0 ? static_cast<double>(pixel_w_) / point_w_ : 1.0;
  const double sy = point_h_ > 0 ? static_cast<double>(pixel_h_) / point_h_ : 1.0;

  SDL_Event ev;
  bool running = true;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refresh_size();
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) resumed_ = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        resumed_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
          touch_point& t = in.touches[0];
          // Point 0 may be held by a finger already; only the change from up to down counts as a
          // press.
          if (!t.down) t.pressed = true;
          t.down = true;
          place(t, ev.button.x * sx, ev.button.y * sy);
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID) place(in.touches[0], ev.motion.x * sx, ev.motion.y * sy);
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
          touch_point& t = in.touches[0];
          if (t.down) t.released = true;
          t.down = false;
          place(t, ev.button.x * sx, ev.button.y * sy);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Only a finger going down may claim a slot. Moves and lifts of a finger that holds none
        // give a negative slot and are dropped.
        const int slot = fingers_.slot_of(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        touch_point& t = in.touches[static_cast<size_t>(slot)];
        // Finger positions are fractions of the window, so they skip the point scale: 0.25 across
        // 1600 pixels is 400.
        place(t, ev.tfinger.x * pixel_w_, ev.tfinger.y * pixel_h_);
        if (ev.type == SDL_FINGERDOWN) {
          if (!t.down) t.pressed = true;
          t.down = true;
        } else if (ev.type == SDL_FINGERUP) {
          if (t.down) t.released = true;
          t.down = false;
          fingers_.release(slot);
        }
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_Keycode k = ev.key.keysym.sym;
        const bool alt_enter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT);
        if (k == SDLK_F11 || alt_enter) {
          // A held key repeats, and without this test it would flip full screen back and forth.
          // The break also keeps the key from the game.
          if (!ev.key.repeat) toggle_fullscreen();
          break;
        }
        if (!ev.key.repeat) in.keys_pressed.push_back(key_name(k));
        break;
      }
      default:
        break;
    }
  }
  // A resize or a full-screen switch in the loop may have changed the size, so the view gets the
  // latest one.
  v.window_w = pixel_w_;
  v.window_h = pixel_h_;
  return running;
}

void sdl_frontend::show(const uint8_t* rgba, int width, int height) {
  if (!renderer_ || width <= 0 || height <= 0) return;
  if (!texture_ || tex_w_ != width || tex_h_ != height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    tex_w_ = width;
    tex_h_ = height;
    if (!texture_) {
      log_error(str("window: cannot make a ", width, "x", height, " texture: ", SDL_GetError()));
      return;
    }
  }
  SDL_UpdateTexture(texture_, nullptr, rgba, width * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The composed frame is already window-sized; a resize between compose and show only stretches it once.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void sdl_frontend::pace(double fps) {
  const uint64_t freq = SDL_GetPerformanceFrequency();
  // Counter ticks per frame, so fps must be above zero: a million ticks a second at 60 fps gives
  // 16666.
  const uint64_t period = static_cast<uint64_t>(static_cast<double>(freq) / fps);
  uint64_t now = SDL_GetPerformanceCounter();
  if (next_frame_due_ == 0 || now > next_frame_due_ + period * 4) next_frame_due_ = now;  // after a stall, resync
  // Counting from the last due time, not from now, keeps one late frame from delaying all the
  // later ones.
  next_frame_due_ += period;
  while ((now = SDL_GetPerformanceCounter()) < next_frame_due_) {
    const uint64_t left_ms = (next_frame_due_ - now) * 1000 / freq;
    // Sleeps a millisecond short and spins through the rest, because SDL_Delay may oversleep: with
    // 10 ms left it sleeps 9.
    if (left_ms > 1) SDL_Delay(static_cast<Uint32>(left_ms - 1));
  }
}

double sdl_frontend::now_seconds() const {
  using namespace std::chrono;
  // Wall-clock time since the Unix epoch, which can jump when the system clock is set; pace() uses
  // the performance counter instead.
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine::platform
