// The built-in sounds ("misc/sound/"): the button click "snd_click", the start-up jingle `snd_logo`, and three
// music loops: "snd_menu_bg" (the menu's background music), `menu_snd` (started by the music switch) and
// `actions_snd` (a livelier second track).
// Loops are rendered with their ringing tails folded back onto their start (loop_buffer), so the last sample
// runs on into the first with no step and no gap; they are never faded at the edges.
#include <cmath>
#include <string>

#include "sound/effects.hpp"
#include "sound/levels.hpp"
#include "sound/ogg_writer.hpp"
#include "sound/synth.hpp"

namespace assetgen::sound {
namespace {

const int RATE = 44100;

buffer click() {
  buffer b(RATE, 0.12);
  note_spec n;
  n.dur = 0.025;
  n.f0 = 1400;
  n.f1 = 700;
  n.gain = 0.5;
  n.attack = 0.001;
  n.release = 0.05;
  b.note(n);
  note_spec body = n;
  body.f0 = 520;
  body.f1 = 380;
  body.gain = 0.35;
  b.note(body);
  b.set_level(EFFECT_RMS_DB);
  b.fade_edges(0.001, 0.01);
  return b;
}

buffer logo() {
  buffer b(RATE, 2.4);
  const int up[5] = {60, 64, 67, 72, 76};
  for (int k = 0; k < 5; ++k) {
    note_spec n;
    n.start = k * 0.13;
    n.dur = 0.1;
    n.f0 = midi(up[k]);
    n.gain = 0.3;
    n.shape = wave::bell;
    n.release = 0.9;
    b.note(n);
  }
  for (int d : {72, 76, 79, 84}) {
    note_spec n;
    n.start = 0.75;
    n.dur = 0.6;
    n.f0 = midi(d);
    n.gain = 0.16;
    n.shape = wave::pluck;
    n.release = 0.9;
    b.note(n);
  }
  for (int k = 0; k < 8; ++k) {
    note_spec n;
    n.start = 0.8 + k * 0.06;
    n.dur = 0.04;
    n.f0 = midi(96 - (k * 3) % 10);
    n.gain = 0.07;
    n.shape = wave::bell;
    n.release = 0.4;
    b.note(n);
  }
  b.set_level(EFFECT_RMS_DB);
  b.fade_edges(0.002, 0.1);
  return b;
}

struct song {
  double bpm;
  int bars;
  wave lead, chords;
  int melody[32];  // scale degrees per eighth note over one four-bar phrase, -1 = rest
  int root_shift;
};

// I - vi - IV - V in C, one chord per bar.
const int CHORDS[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
const int MAJOR[8] = {0, 2, 4, 5, 7, 9, 11, 12};

buffer music_loop(const song& s) {
  const double beat = 60 / s.bpm;
  const double seconds = s.bars * 4 * beat;
  loop_buffer b(RATE, seconds, 1.5);
  for (int bar = 0; bar < s.bars; ++bar) {
    const int* ch = CHORDS[bar % 4];
    const double t_bar = bar * 4 * beat;
    // Bass on beats 1 and 3.
    for (int k = 0; k < 2; ++k) {
      note_spec n;
      n.start = t_bar + k * 2 * beat;
      n.dur = beat * 1.6;
      n.f0 = midi(ch[k == 0 ? 0 : 2] - 12 + s.root_shift);
      n.gain = 0.22;
      n.shape = wave::triangle;
      n.release = 0.2;
      b.note(n);
    }
    // Broken chords on the eighths.
    for (int e = 0; e < 8; ++e) {
      note_spec n;
      n.start = t_bar + e * beat / 2;
      n.dur = beat * 0.35;
      n.f0 = midi(ch[(e * 2) % 3] + 12 + s.root_shift);
      n.gain = 0.07;
      n.shape = s.chords;
      n.release = 0.25;
      b.note(n);
    }
    // Melody: the phrase repeats every four bars, an octave up the second time for variety.
    for (int e = 0; e < 8; ++e) {
      const int deg = s.melody[(bar % 4) * 8 + e];
      if (deg < 0) continue;
      note_spec n;
      n.start = t_bar + e * beat / 2;
      n.dur = beat * 0.4;
      n.f0 = midi(72 + MAJOR[deg % 8] + (deg >= 8 ? 12 : 0) + s.root_shift - ((bar / 4) % 2 ? 0 : 12));
      n.gain = 0.17;
      n.shape = s.lead;
      n.release = 0.35;
      b.note(n);
    }
    // A soft brush on beats 2 and 4.
    for (int k : {1, 3}) b.noise(t_bar + k * beat, 0.09, 0.05, 2500, 6000, unsigned(bar * 4 + k));
  }
  b.fold();
  b.set_level(MUSIC_RMS_DB);
  return b;
}

const song MENU_BG = {104, 8, wave::bell, wave::pluck,
                      {4, -1, 2, 4, 5, 4, 2, -1, 0, 2, 4, -1, 2, 0, -1, -1,
                       3, -1, 5, 3, 2, 3, 5, -1, 4, 3, 1, -1, 2, -1, -1, -1},
                      0};
const song MENU_SND = {96, 8, wave::pluck, wave::bell,
                       {0, 2, 4, 7, 4, 2, 0, -1, 5, 4, 2, 0, 2, -1, -1, -1,
                        3, 5, 7, 5, 3, 2, 0, -1, 1, 2, 4, 6, 4, -1, -1, -1},
                       2};
const song ACTIONS = {132, 4, wave::soft_square, wave::pluck,
                      {0, 0, 4, 4, 5, 5, 4, -1, 2, 2, 1, 1, 0, -1, 4, -1,
                       3, 3, 2, 2, 1, 1, 0, -1, 4, 5, 4, 2, 1, 2, 0, -1},
                      -3};

}  // namespace

bool generate_builtin_sounds(const std::filesystem::path& out, std::vector<std::string>& written) {
  struct item {
    const char* name;
    buffer b;
  };
  item items[] = {{"snd_click", click()},
                  {"snd_logo", logo()},
                  {"snd_menu_bg", music_loop(MENU_BG)},
                  {"menu_snd", music_loop(MENU_SND)},
                  {"actions_snd", music_loop(ACTIONS)}};
  bool ok = true;
  for (auto& it : items) {
    const std::string rel = std::string("misc/sound/") + it.name + ".ogg";
    ok = write_ogg(out / rel, it.b.samples(), it.b.rate(), 0.35f) && ok;
    written.push_back(rel);
  }
  return ok;
}

}  // namespace assetgen::sound
