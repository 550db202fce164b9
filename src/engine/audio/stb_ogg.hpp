// Ogg Vorbis decoding with stb_vorbis: the browser's back end of ogg_decoder.hpp (ogg_decoder_web.cpp forwards
// to it), built into the desktop's tests too so it is checked against libvorbis on the real sounds.
// Owns: the whole compressed file in memory (game sounds are small; the browser's files live in memory anyway),
// the stb_vorbis state, and the same clamping and end / failure rules as the libvorbis back end.
// Not here: resampling and mixing (voice.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/ogg_decoder.hpp"

namespace engine::audio::stb {

class ogg_stream {
 public:
  // Null with `error` set when the file is missing, unreadable, too large or not Ogg Vorbis.
  static std::unique_ptr<ogg_stream> open(const std::filesystem::path& file, std::string& error);
  static std::unique_ptr<ogg_stream> open_memory(std::vector<uint8_t> bytes, std::string& error);
  ~ogg_stream();
  ogg_stream(const ogg_stream&) = delete;
  ogg_stream& operator=(const ogg_stream&) = delete;

  const stream_info& info() const { return info_; }
  // As ogg_decoder::read: mono copied to both sides, samples clamped to [-1, 1], non-finite ones 0.
  ogg_decoder::read_status read(float* left, float* right, int max_frames, int& got);
  bool seek(int64_t frame);
  int last_error() const { return last_error_; }

  // Larger files are refused: no sound of ours comes near it.
  static constexpr size_t MAX_FILE_BYTES = size_t(64) << 20;

 private:
  ogg_stream() = default;
  struct state;
  std::vector<uint8_t> bytes_;
  state* vorbis_ = nullptr;
  stream_info info_;
  int last_error_ = 0;
};

// Readable text for an stb_vorbis error code.
std::string error_text(int code);

}  // namespace engine::audio::stb
