// A tiny additive synthesiser for the game's sounds: notes with envelopes and glides, noise sweeps, and a loop
// buffer that folds its tail back onto its start so music loops without a click.
// Owns: sample generation only; encoding is ogg_writer's.
// Samples are mono floats in -1..1 at the buffer's rate; times are in seconds.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen::sound {

enum class wave { sine, triangle, soft_square, bell, pluck };

struct note_spec {
  double start = 0;   // s
  double dur = 0.2;   // s, until the release starts
  double f0 = 440;    // Hz at the start
  double f1 = 0;      // Hz at the end of dur (0 = no glide)
  double gain = 0.3;
  wave shape = wave::sine;
  double attack = 0.005, release = 0.08;  // s
  double vibrato_hz = 0, vibrato_depth = 0;  // depth as a fraction of the frequency
};

class buffer {
 public:
  buffer(int rate, double seconds) : rate_(rate), s_(std::size_t(rate * seconds + 0.5), 0.0f) {}

  int rate() const { return rate_; }
  std::vector<float>& samples() { return s_; }
  const std::vector<float>& samples() const { return s_; }
  double seconds() const { return double(s_.size()) / rate_; }

  void note(const note_spec& n);
  // Band-limited-ish noise: white noise through a one-pole low-pass whose cut-off sweeps from c0 to c1 Hz.
  void noise(double start, double dur, double gain, double c0, double c1, std::uint32_t seed);
  // Scales to an RMS of rms_db (the levels of levels.hpp), never above their peak.
  void set_level(double rms_db);
  // Short fades at both ends (one-shots), so nothing starts or stops with a step.
  // The fade-in is long enough that the codec's pre-echo of a sharp first attack stays inaudible.
  void fade_edges(double in_s = 0.012, double out_s = 0.02);

 private:
  void add(std::size_t i, double v) {
    if (i < s_.size()) s_[i] += float(v);
  }
  int rate_;
  std::vector<float> s_;
};

// A loop of `seconds`: render into it with room for tails; fold() wraps everything past the end onto the start,
// so the loop's last sample leads smoothly into its first.
class loop_buffer : public buffer {
 public:
  loop_buffer(int rate, double seconds, double tail_seconds)
      : buffer(rate, seconds + tail_seconds), length_(std::size_t(rate * seconds + 0.5)) {}
  void fold();

 private:
  std::size_t length_;
};

// Frequency of a MIDI note number.
double midi(double n);

}  // namespace assetgen::sound
