/*
 * Turns a frame rate into a whole number of device frames to pull from the mixer, keeping the
 * fraction in `carry_` for the next call.
 */
#include "engine/audio/null_device.hpp"

#include <cmath>

namespace engine::audio {

int64_t null_device::frames_for(double fps) const {
  if (!(fps > 0)) return 0;
  return static_cast<int64_t>(std::floor(mixer_.rate() / fps + carry_));
}

void null_device::frame(double fps) {
  if (!(fps > 0)) return;
  // At 48000 Hz and 144 fps this is 333.33: 333 frames are pulled, a third is carried, and every
  // third call pulls 334.
  double exact = mixer_.rate() / fps + carry_;
  auto whole = static_cast<int64_t>(std::floor(exact));
  carry_ = exact - static_cast<double>(whole);
  mixer_.advance_frames(static_cast<int>(whole));
}

}  // namespace engine::audio
