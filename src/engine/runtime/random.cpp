/*
 * Expands one seed into four state words and derives each kind of draw from next_u64. Every call
 * that draws advances the state once, so the order of calls decides the values a seed gives.
 */
#include "engine/runtime/random.hpp"

#include <cmath>

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
// k must be 1 to 63: 0 would shift right by the full 64 bits, which is undefined.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void random_gen::set_seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (auto& s : s_) s = splitmix(x);
}

uint64_t random_gen::next_u64() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

double random_gen::random(double upper) {
  // 53 random bits give a uniform double in [0, 1).
  const double unit = static_cast<double>(next_u64() >> 11) * 0x1.0p-53;
  return unit * upper;
}

long random_gen::irandom(long upper) {
  // Returns without drawing, so the sequence does not advance.
  if (upper <= 0) return 0;
  const uint64_t span = static_cast<uint64_t>(upper) + 1;
  return static_cast<long>(next_u64() % span);
}

double random_gen::random_range(double lo, double hi) { return lo + random(hi - lo); }

long random_gen::irandom_range(long lo, long hi) {
  // Bounds may come reversed: (5, 2) becomes 2 + irandom(3), giving 2 to 5.
  if (hi < lo) std::swap(lo, hi);
  return lo + irandom(hi - lo);
}

}  // namespace engine
