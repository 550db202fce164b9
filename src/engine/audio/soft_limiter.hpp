// The last stage of the mix: keeps the sum of many voices inside [-1, 1] without hard clipping.
// Below the knee a sample passes unchanged (so quiet mixes stay bit for bit the plain sum); above it the
// curve bends smoothly (tanh) towards full scale and never passes it. Memoryless: no pumping, no latency.
#pragma once

#include <cmath>

namespace engine::audio {

constexpr float LIMITER_KNEE = 0.8f;

inline float soft_limit(float x) {
  float a = std::fabs(x);
  if (a <= LIMITER_KNEE) return x;
  if (!std::isfinite(a)) return 0.0f;
  constexpr float room = 1.0f - LIMITER_KNEE;
  float y = LIMITER_KNEE + room * std::tanh((a - LIMITER_KNEE) / room);
  return x < 0 ? -y : y;
}

}  // namespace engine::audio
