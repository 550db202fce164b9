// Small Ogg Vorbis files made at test time with libvorbisenc, and a plain reference decoder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cz_test {

// Sample of channel `ch` at source frame `i`.
using sample_fn = std::function<float(long i, int ch)>;

// Writes `frames` frames at `rate` Hz; true on success.
bool write_ogg(const std::filesystem::path& file, int rate, int channels, long frames, const sample_fn& sample,
               float quality = 0.4f);
// A sine of `hz` at `amplitude` on every channel.
bool write_sine(const std::filesystem::path& file, int rate, int channels, double seconds, double hz,
                float amplitude = 0.5f);

// Decodes a whole file with libvorbisfile directly: interleaved stereo (mono copied), for reference mixes.
std::vector<float> decode_reference(const std::filesystem::path& file);

// A fresh scratch folder under $CZ_TEST_TMP (or the system temp folder) for one test.
std::filesystem::path scratch_dir(const std::string& test_name);

}  // namespace cz_test
