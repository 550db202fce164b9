// How loud each kind of generated sound is, so the mix leads with the voice: a child must hear the voice naming
// the part over the music and the animals. Levels are RMS over the whole file in dB below full scale; no file's
// loudest sample goes above PEAK, under full scale so the codec's overshoot cannot clip.
//   voice-overs      the loudest: they lead
//   animal sounds    a few dB under the voices (they answer the child, never drown the voice)
//   interface sounds like the animal sounds
//   music            well under the voices (at least 6 dB, here 10), a bed to talk over
// Owns: the levels and the one function that sets a sound to its level.
#pragma once

#include <vector>

namespace assetgen::sound {

constexpr double VOICE_RMS_DB = -16;
constexpr double EFFECT_RMS_DB = -20;
constexpr double MUSIC_RMS_DB = -26;
constexpr double PEAK = 0.79;  // -2 dBFS: the codec overshoots dense speech peaks by up to about 1 dB

// Scales the samples so their RMS is rms_db, or less if that would put a sample above PEAK. With `limit`
// (speech, whose few loud plosives would otherwise hold a whole line down) up to 6 dB more gain is allowed and
// the peaks above a knee are rounded off softly below PEAK instead.
void set_level(std::vector<float>& samples, double rms_db, bool limit = false);

}  // namespace assetgen::sound
