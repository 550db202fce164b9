// Encodes mono float samples as an OGG Vorbis file (libvorbisenc, VBR).
// The stream serial number is derived from the file name, so two runs write identical bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen::sound {

// quality: libvorbis VBR quality, -0.1 .. 1 (0.3 is plenty for effects and speech).
bool write_ogg(const std::filesystem::path& path, const std::vector<float>& samples, int rate,
               float quality = 0.3f);

// Encodes into memory (the voice packs hash what they write). Both encoders decode what they made: a stream
// whose decoded peak would clip is encoded again a little quieter, so no generated file clips.
std::string encode_ogg(const std::vector<float>& samples, int rate, float quality, unsigned serial);

}  // namespace assetgen::sound
