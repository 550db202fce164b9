// The seeded random generator every entity draws from.
// Owns: one xoshiro256** state and the helpers the game calls (random, irandom, random_range, choose).
// Deterministic across compilers and runs for a given seed, so scripted runs repeat exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace engine {

class random_gen {
 public:
  explicit random_gen(uint64_t seed = 1) { set_seed(seed); }

  void set_seed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  // Reseeds from the given clock value (the front end passes its clock, or --seed replaces it).
  void randomize(uint64_t clock_seed) { set_seed(clock_seed); }

  uint64_t next_u64();
  double random(double upper);                       // [0, upper)
  long irandom(long upper);                          // 0 .. upper inclusive
  double random_range(double lo, double hi);         // [lo, hi)
  long irandom_range(long lo, long hi);              // lo .. hi inclusive
  template <class T>
  T choose(std::initializer_list<T> items) {
    std::vector<T> v(items);
    return v[static_cast<size_t>(irandom(static_cast<long>(v.size()) - 1))];
  }

 private:
  uint64_t seed_ = 1;
  uint64_t s_[4] = {};
};

}  // namespace engine
