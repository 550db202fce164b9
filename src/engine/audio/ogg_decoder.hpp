// One open Ogg Vorbis file, decoded a block at a time as it plays.
// Owns: the file descriptor behind libvorbisfile (our own read/seek/tell callbacks, no stdio), the decoder
// state, and the translation of decoder errors into "this playback ends". Not here: resampling and mixing
// (voice.cpp), knowing which file a name means (mixer.cpp).
// Limits: only the first two channels of a file are used; a chained file keeps the first link's rate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::audio {

struct stream_info {
  int rate = 0;          // source frames per second
  int channels = 0;      // 1 or more; only the first two are played
  int64_t frames = 0;    // total length in source frames, 0 when the file cannot tell
};

class ogg_decoder {
 public:
  // Opens and checks the file; null with `error` set when it is missing, unreadable or not Ogg Vorbis.
  static std::unique_ptr<ogg_decoder> open(const std::filesystem::path& file, std::string& error);
  ~ogg_decoder();
  ogg_decoder(const ogg_decoder&) = delete;
  ogg_decoder& operator=(const ogg_decoder&) = delete;

  const stream_info& info() const { return info_; }

  enum class read_status { ok, end, failed };
  // Decodes up to `max_frames` frames into `left` and `right` (mono is copied to both). `got` is the number
  // written; status `end` at the end of the file, `failed` on a corrupt stream (`got` may still be > 0).
  // Samples are clamped to [-1, 1] and non-finite values become 0, so a damaged block cannot burst.
  read_status read(float* left, float* right, int max_frames, int& got);
  // Moves to source frame `frame` (clamped to the length); false when the file refuses to seek.
  bool seek(int64_t frame);
  // Last decoder error, for the log line the owner writes.
  int last_error() const { return last_error_; }

 private:
  ogg_decoder();
  struct impl;
  std::unique_ptr<impl> impl_;
  stream_info info_;
  int last_error_ = 0;
  int holes_in_row_ = 0;
};

// Readable text for a libvorbisfile error code.
std::string vorbis_error_text(int code);

}  // namespace engine::audio
