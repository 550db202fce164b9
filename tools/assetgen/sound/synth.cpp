/*
 * Renders notes and noise by adding samples into a shared buffer, so overlapping sounds mix and
 * their sum may pass full scale until set_level scales it. Levelling therefore belongs after all
 * rendering, and after fold() for loops, since folding adds the tails to the start. Oscillator
 * shapes are computed per sample from a running phase, and whatever falls past the buffer's end is
 * dropped by add().
 */
#include "sound/synth.hpp"

#include "sound/levels.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen::sound {

// Each octave is 12 steps from note 69 at 440 Hz, so 81 gives 880 Hz.
double midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

namespace {

double shape_at(wave w, double phase, double t) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case wave::sine: return std::sin(2 * M_PI * p);
    case wave::triangle: return 1 - 4 * std::fabs(p - 0.5);
    case wave::soft_square: return std::tanh(3 * std::sin(2 * M_PI * p)) * 0.8;
    case wave::bell:
      // Inharmonic partials that fade faster than the fundamental: a glockenspiel-like ring.
      return std::sin(2 * M_PI * p) + 0.45 * std::exp(-t * 9) * std::sin(2 * M_PI * p * 2.76) +
             0.25 * std::exp(-t * 16) * std::sin(2 * M_PI * p * 5.4);
    case wave::pluck:
      return std::sin(2 * M_PI * p) + 0.5 * std::exp(-t * 12) * std::sin(4 * M_PI * p) +
             0.2 * std::exp(-t * 20) * std::sin(6 * M_PI * p);
  }
  return 0;
}

}  // namespace

void buffer::note(const note_spec& n) {
  const std::size_t i0 = std::size_t(std::max(0.0, n.start) * rate_);
  const double total = n.dur + n.release;
  const std::size_t count = std::size_t(total * rate_);
  double phase = 0;
  const bool plucky = n.shape == wave::bell || n.shape == wave::pluck;
  for (std::size_t k = 0; k < count; ++k) {
    const double t = double(k) / rate_;
    double f = n.f0;
    // The glide is geometric, so pitch moves evenly to the ear: 1400 to 700 Hz passes about 990 Hz
    // halfway. After dur it holds f1 through the release.
    if (n.f1 > 0) f = n.f0 * std::pow(n.f1 / n.f0, std::min(1.0, t / n.dur));
    if (n.vibrato_hz > 0) f *= 1 + n.vibrato_depth * std::sin(2 * M_PI * n.vibrato_hz * t);
    // Phase is summed step by step because f can change per sample; computing it as f * t would
    // distort glides and vibrato.
    phase += f / rate_;
    double env = t < n.attack ? t / n.attack : 1.0;
    if (plucky) env *= std::exp(-t * 3.2);
    if (t > n.dur) env *= std::max(0.0, 1 - (t - n.dur) / n.release);
    add(i0 + k, n.gain * env * shape_at(n.shape, phase, t));
  }
}

void buffer::noise(double start, double dur, double gain, double c0, double c1, std::uint32_t seed) {
  const std::size_t i0 = std::size_t(start * rate_);
  const std::size_t count = std::size_t(dur * rate_);
  // Adding 1 keeps seed 0 from giving a zero state, which the xorshift steps below could never
  // leave.
  std::uint32_t x = seed * 2654435761u + 1;
  double lp = 0, lp2 = 0;
  for (std::size_t k = 0; k < count; ++k) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const double white = (x & 0xffff) / 32768.0 - 1;
    const double t = double(k) / count;
    const double cut = c0 * std::pow(c1 / c0, t);
    const double a = 1 - std::exp(-2 * M_PI * cut / rate_);
    lp += a * (white - lp);
    lp2 += a * (lp - lp2);
    const double env = std::sin(M_PI * t);  // swells and fades: a whoosh
    add(i0 + k, gain * env * lp2 * 3);
  }
}

void buffer::set_level(double rms_db) { sound::set_level(s_, rms_db); }

void set_level(std::vector<float>& samples, double rms_db, bool limit) {
  double sum = 0;
  float m = 0;
  for (float v : samples) {
    sum += double(v) * v;
    m = std::max(m, std::fabs(v));
  }
  if (m <= 0) return;
  const double rms = std::sqrt(sum / samples.size());
  // The smaller gain wins, so quiet but peaky material may stay under the requested RMS. With
  // limit, peaks may reach twice PEAK here, and the tanh curve above KNEE then bends them back
  // towards PEAK.
  const double k = std::min(std::pow(10.0, rms_db / 20) / rms, (limit ? 2.0 : 1.0) * PEAK / m);
  constexpr double KNEE = 0.6 * PEAK;
  for (float& v : samples) {
    double x = v * k;
    if (limit && std::fabs(x) > KNEE)
      x = std::copysign(KNEE + (PEAK - KNEE) * std::tanh((std::fabs(x) - KNEE) / (PEAK - KNEE)), x);
    v = float(x);
  }
}

void buffer::fade_edges(double in_s, double out_s) {
  const std::size_t a = std::min(s_.size(), std::size_t(in_s * rate_));
  const std::size_t b = std::min(s_.size(), std::size_t(out_s * rate_));
  for (std::size_t k = 0; k < a; ++k) s_[k] *= float(k) / a;
  for (std::size_t k = 0; k < b; ++k) s_[s_.size() - 1 - k] *= float(k) / b;
}

void loop_buffer::fold() {
  auto& s = samples();
  // The modulo lets a tail longer than the loop wrap round more than once.
  for (std::size_t k = length_; k < s.size(); ++k) s[(k - length_) % length_] += s[k];
  s.resize(length_);
}

}  // namespace assetgen::sound
