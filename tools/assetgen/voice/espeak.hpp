// Speaks one line with the espeak-ng command and returns its samples.
// The command runs through posix_spawnp with an argument vector (no shell); the text goes through a file given
// with -f, so no text can be taken for an option. Work files live in a folder the caller owns (inside the build
// directory) and are removed after use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen::voice {

struct speech {
  std::vector<float> samples;  // mono, -1..1
  int rate = 0;                // Hz
  std::string error;           // empty on success
};

// words_per_minute and pitch (0..99) as espeak-ng takes them; `job` names the work files uniquely.
speech speak(const std::string& voice, const std::string& text, int words_per_minute, int pitch,
             const std::filesystem::path& work_dir, const std::string& job);

// Parses a 16-bit PCM WAV file's bytes; false when it is not one.
bool parse_wav(const std::string& bytes, std::vector<float>& samples, int& rate);

// Removes leading and trailing near-silence, keeping `pad` seconds on each side.
void trim_silence(std::vector<float>& samples, int rate, double pad = 0.05);

}  // namespace assetgen::voice
