// Ogg Vorbis decoding in the browser: stb_ogg.cpp does the work behind the same decoder interface.
#include "engine/audio/ogg_decoder.hpp"
#include "engine/audio/stb_ogg.hpp"

namespace engine::audio {

// Owns the stb stream; the decoder around it only forwards calls and keeps copies of the info and
// the last error.
struct ogg_decoder::impl {
  std::unique_ptr<stb::ogg_stream> stream;
};

ogg_decoder::ogg_decoder() : impl_(std::make_unique<impl>()) {}
// Defined here, where impl is complete, as unique_ptr needs that to delete it.
ogg_decoder::~ogg_decoder() = default;

std::string vorbis_error_text(int code) { return stb::error_text(code); }

std::unique_ptr<ogg_decoder> ogg_decoder::open(const std::filesystem::path& file, std::string& error) {
  auto stream = stb::ogg_stream::open(file, error);
  if (!stream) return nullptr;
  std::unique_ptr<ogg_decoder> d(new ogg_decoder());
  d->info_ = stream->info();
  // `info_` is copied before this line because the move leaves `stream` null.
  d->impl_->stream = std::move(stream);
  return d;
}

ogg_decoder::read_status ogg_decoder::read(float* left, float* right, int max_frames, int& got) {
  const read_status s = impl_->stream->read(left, right, max_frames, got);
  // Copied only on failure, so a normal end of file leaves the earlier error code in place.
  if (s == read_status::failed) last_error_ = impl_->stream->last_error();
  return s;
}

bool ogg_decoder::seek(int64_t frame) {
  const bool ok = impl_->stream->seek(frame);
  holes_in_row_ = 0;  // stb skips holes itself
  if (!ok) last_error_ = impl_->stream->last_error();
  return ok;
}

}  // namespace engine::audio
