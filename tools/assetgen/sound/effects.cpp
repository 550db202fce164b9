// The animals' animation sounds ("coloring_animal/sound/<animal>_<animation>.ogg").
// Each animal has a pitch from its size (the hedgehog squeaks, the elephant booms); the kind of sound follows the
// animation's role:
//   progress animations (and the hippo's actions)  boing, whoosh-pop, giggle or spring, by their number
//   fun animations                                 giggles with sparkles
//   the three dances                               a little tune of about 3.5 s, different for each dance
//   idle loop                                      a soft contented hum
//   walk / tap                                     soft footsteps / a pop
#include <cmath>
#include <cstdio>
#include <string>

#include "sound/animation_table.hpp"
#include "sound/effects.hpp"
#include "sound/levels.hpp"
#include "sound/ogg_writer.hpp"
#include "sound/synth.hpp"

namespace assetgen::sound {
namespace {

// Turns the rows of the animation table into sound files. generate_animal_sounds gathers an
// animal's names, drops repeats and has sound_for choose a builder for each; the builder fills a
// fresh buffer with notes and noise, which is then levelled, faded at the edges and written.
// Pitches derive from one root note per animal. Noise seeds come from table positions, name
// lengths and fixed numbers, so a rerun passes the same ones.
const int RATE = 22050;

// Gives 0 when there is no underscore or no number after the last one, since stoi throws on plain
// text: attention_canvas gives 0, progress_6 gives 6.
int trailing_number(const std::string& name) {
  const auto p = name.find_last_of('_');
  if (p == std::string::npos) return 0;
  try {
    return std::stoi(name.substr(p + 1));
  } catch (...) {
    return 0;
  }
}

// Only the sign of up counts: above zero the factors on base go from 0.7 to 1.8, otherwise from
// 1.6 to 0.6.
void boing(buffer& b, double base, double t0, double up) {
  note_spec n;
  n.start = t0;
  n.dur = 0.35;
  n.f0 = base * (up > 0 ? 0.7 : 1.6);
  n.f1 = base * (up > 0 ? 1.8 : 0.6);
  n.gain = 0.4;
  n.shape = wave::triangle;
  n.release = 0.15;
  n.vibrato_hz = 14;
  n.vibrato_depth = 0.06;
  b.note(n);
}

void giggle(buffer& b, double base, double t0, int count) {
  for (int k = 0; k < count; ++k) {
    note_spec n;
    n.start = t0 + k * 0.11;
    n.dur = 0.06;
    // Both factors drop by 0.06 per burst; the one for f1 would reach zero at k = 20, so count
    // must not exceed 20.
    n.f0 = base * (1.5 - 0.06 * k);
    n.f1 = base * (1.2 - 0.06 * k);
    n.gain = 0.3;
    n.shape = wave::soft_square;
    n.release = 0.04;
    n.vibrato_hz = 30;
    n.vibrato_depth = 0.04;
    b.note(n);
  }
}

void sparkle(buffer& b, double t0, int count, double top) {
  for (int k = 0; k < count; ++k) {
    note_spec n;
    n.start = t0 + k * 0.07;
    n.dur = 0.05;
    // Steps of 5 wrapped at 12 scatter the notes within an octave: top 84 gives 84, 89, 94, 87,
    // 92.
    n.f0 = midi(top + (k * 5) % 12);
    n.gain = 0.14;
    n.shape = wave::bell;
    n.release = 0.3;
    b.note(n);
  }
}

void pop(buffer& b, double base, double t0) {
  note_spec n;
  n.start = t0;
  n.dur = 0.03;
  n.f0 = base * 2.5;
  n.f1 = base * 1.2;
  n.gain = 0.45;
  n.release = 0.05;
  b.note(n);
}

buffer progress_sound(double base, int k, unsigned seed) {
  buffer b(RATE, 1.6);
  // The kinds repeat every four numbers: 1 and 5 share a case, while 4, 8 and names without a
  // number (0) take the default.
  switch (k % 4) {
    case 1:
      boing(b, base, 0, 1);
      sparkle(b, 0.45, 4, 84);
      break;
    case 2:
      b.noise(0, 0.6, 0.35, 300, 4000, seed);
      pop(b, base, 0.6);
      sparkle(b, 0.7, 3, 88);
      break;
    case 3:
      giggle(b, base, 0.05, 6);
      sparkle(b, 0.75, 3, 86);
      break;
    default:
      boing(b, base, 0, 1);
      boing(b, base * 1.25, 0.4, 1);
      boing(b, base * 1.5, 0.8, -1);
      break;
  }
  return b;
}

buffer fun_sound(double base, unsigned seed) {
  buffer b(RATE, 1.8);
  giggle(b, base, 0, 5);
  b.noise(0.55, 0.35, 0.18, 800, 6000, seed);
  giggle(b, base * 1.2, 0.9, 4);
  sparkle(b, 1.25, 5, 84);
  return b;
}

// A little tune: two bars of eight steps over a bass line, in a pentatonic scale rooted on the animal's note.
buffer dance_tune(double root_midi, int dance, unsigned animal_index) {
  // Ranges from 116 to 140: dance 2 with index 5 gives 116 + 16 + 8 = 140, a step of about 0.21 s.
  const double bpm = 116 + 8 * dance + (animal_index % 3) * 4;
  const double step = 60 / bpm / 2;  // eighth notes
  buffer b(RATE, 16 * step + 0.6);
  const int scale[6] = {0, 2, 4, 7, 9, 12};
  const int tunes[3][16] = {
      {0, 2, 4, 2, 3, 4, 5, -1, 4, 3, 2, 3, 1, 2, 0, -1},
      {0, 0, 3, 3, 4, 4, 3, -1, 2, 2, 1, 1, 0, 2, 0, -1},
      {5, 3, 4, 2, 3, 1, 2, 0, 1, 3, 2, 4, 3, 5, 5, -1},
  };
  const wave lead = dance == 0 ? wave::bell : dance == 1 ? wave::pluck : wave::soft_square;
  for (int s = 0; s < 16; ++s) {
    // Entry 15 is a rest in all three tunes, so an animal loses the melody note where s +
    // animal_index is 15 modulo 16: index 3 drops step 12. For index 0 that step is the final rest
    // anyway. Bass and shaker play on.
    const int deg = tunes[dance][(s + animal_index) % 16 == 15 ? 15 : s];
    if (deg >= 0) {
      note_spec n;
      n.start = s * step;
      n.dur = step * 0.8;
      n.f0 = midi(root_midi + scale[deg]);
      n.gain = lead == wave::soft_square ? 0.16 : 0.3;
      n.shape = lead;
      n.release = 0.12;
      b.note(n);
    }
    if (s % 2 == 0) {
      note_spec bass;
      bass.start = s * step;
      bass.dur = step * 0.9;
      // The bass sits an octave below the root for four steps, then seven semitones higher for the
      // next four, and repeats.
      bass.f0 = midi(root_midi - 12 + ((s / 4) % 2 ? 7 : 0));
      bass.gain = 0.28;
      bass.shape = wave::triangle;
      bass.release = 0.06;
      b.note(bass);
    }
    // A soft shaker on the off-beats.
    if (s % 2 == 1) b.noise(s * step, 0.05, 0.08, 3000, 7000, animal_index * 31 + s);
  }
  // A final chord.
  for (int d : {0, 2, 4}) {
    note_spec n;
    n.start = 15 * step;
    n.dur = 0.25;
    n.f0 = midi(root_midi + scale[d]);
    n.gain = 0.15;
    n.shape = wave::bell;
    n.release = 0.3;
    b.note(n);
  }
  return b;
}

buffer idle_hum(double base) {
  buffer b(RATE, 1.4);
  note_spec n;
  n.start = 0.05;
  n.dur = 0.9;
  n.f0 = base * 0.5;
  n.f1 = base * 0.56;
  n.gain = 0.3;
  n.attack = 0.15;
  n.release = 0.35;
  n.vibrato_hz = 5;
  n.vibrato_depth = 0.03;
  n.shape = wave::triangle;
  b.note(n);
  return b;
}

buffer footsteps(double base) {
  buffer b(RATE, 1.5);
  for (int k = 0; k < 4; ++k) {
    note_spec n;
    n.start = k * 0.32;
    n.dur = 0.05;
    // Odd steps get a factor 1.12 times larger, so the two feet sound different.
    n.f0 = base * 0.35 * (k % 2 ? 1.12 : 1);
    n.f1 = base * 0.25;
    n.gain = 0.5;
    n.release = 0.08;
    b.note(n);
    b.noise(k * 0.32, 0.07, 0.12, 400, 1500, 77 + k);
  }
  return b;
}

buffer sound_for(const std::string& anim, const animal_animations& a, unsigned index) {
  // A voice from 0 to 1 spans 24 semitones downwards: the hedgehog at 0.05 gets 74.8, the elephant
  // at 1.0 gets 52.
  const double root = 76 - 24 * a.voice;
  const double base = midi(root);
  const unsigned seed = index * 97 + unsigned(anim.size());
  // Adding 2 before the remainder maps actions 1, 2 and 3 to dances 0, 1 and 2, the valid rows of
  // the tune table.
  if (anim.rfind("final_action_", 0) == 0) return dance_tune(root, (trailing_number(anim) + 2) % 3, index);
  if (anim == "attention_canvas") return dance_tune(root, 0, index);
  if (anim == "button_2") return dance_tune(root, 1, index);
  if (anim == "button_3") return dance_tune(root, 2, index);
  if (anim == "final_idle" || anim == "idle") return idle_hum(base);
  if (anim == "final_walk") return footsteps(base);
  if (anim == "tap_canvas") {
    buffer b(RATE, 0.4);
    pop(b, base, 0);
    return b;
  }
  if (anim.find("fun") != std::string::npos || anim == "attention_menu_1") return fun_sound(base, seed);
  return progress_sound(base, trailing_number(anim), seed);
}

}  // namespace

bool generate_animal_sounds(const std::filesystem::path& out, std::vector<std::string>& written) {
  bool ok = true;
  unsigned index = 0;
  for (const auto& a : animation_table()) {
    std::vector<std::string> names;
    for (const auto& n : a.progress) {
      if (!n.empty()) names.push_back(n);
    }
    for (const auto& n : a.dance) names.push_back(n);
    std::vector<std::string> done;
    for (const auto& anim : names) {
      bool seen = false;
      for (const auto& d : done) seen = seen || d == anim;
      if (seen) continue;
      done.push_back(anim);
      buffer b = sound_for(anim, a, index);
      b.set_level(EFFECT_RMS_DB);
      b.fade_edges();
      const std::string rel = "coloring_animal/sound/" + a.animal + "_" + anim + ".ogg";
      // write_ogg stands before ok, so an earlier failure does not skip the later files.
      ok = write_ogg(out / rel, b.samples(), b.rate()) && ok;
      written.push_back(rel);
    }
    ++index;
  }
  return ok;
}

}  // namespace assetgen::sound
