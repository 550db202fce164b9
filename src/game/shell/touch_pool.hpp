// Touch input: the touch base type mtObj and the run-long pool obj_mtPool that reads up to five touch points at
// the start of every frame and delivers presses and releases itself. A press reaches only the front-most
// touch target under the finger; its release goes to the entity that finger pressed; global receivers also
// hear presses and releases anywhere. The Back key goes to the front-most entity that takes it.
#pragma once

#include <array>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"

namespace game {

// Mixed into entity types that take the Back key (the background, back buttons, dialogs, the parental gate).
struct back_key_taker {
  bool track_back_key = true;
  virtual ~back_key_taker() = default;
};

class mtObj : public engine::entity {
 public:
  bool mt_enable = true;
  bool mt_prec = false;  // hit test against the image's pixels instead of its box
  bool mt_global = false;
  int mt_devId_p = -1;
  int mt_globalDevId = -1;
  double mt_mouse_x = 0, mt_mouse_y = 0;
  double mt_mouse_xprev = 0, mt_mouse_yprev = 0;
  bool mt_over = false;

  // Touch events; the position is in mt_mouse_x / mt_mouse_y.
  virtual void on_press() {}
  virtual void on_release() {}
  virtual void on_press_anywhere() {}
  virtual void on_release_anywhere() {}

  // Does world point (px, py) lie on the entity? Its image's box (scaled and rotated about the origin), or its
  // opaque pixels with mt_prec. Rig entities and entities without an image override it or are never hit.
  virtual bool mt_hit(double px, double py) const;
};

class obj_mtPool : public engine::entity {
 public:
  void on_create() override;
  void on_input_pass() override { input_pass(); }
  // The pass itself; another entity may run it once more in the same frame (a sticker made under the finger).
  void input_pass();

  std::array<bool, 5> pressed{};
  std::array<bool, 5> released{};

 private:
  void route_back_key();
};

}  // namespace game
