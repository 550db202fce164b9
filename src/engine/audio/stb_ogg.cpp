// stb_vorbis over bytes in memory. The decoder reports a corrupt stream by returning no samples with an error
// set; a clean end returns no samples and no error.
#include "engine/audio/stb_ogg.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#include <stb/stb_vorbis.h>

namespace engine::audio::stb {

// All of the decoder's memory comes from one fixed arena: a damaged header that asks for gigabytes fails as
// "out of memory" instead of reaching the allocator. Our sounds need about 180 KiB of it.
constexpr size_t DECODER_ARENA_BYTES = size_t(512) << 10;

struct ogg_stream::state {
  stb_vorbis* v = nullptr;
  std::vector<char> arena = std::vector<char>(DECODER_ARENA_BYTES);
};

ogg_stream::~ogg_stream() {
  if (vorbis_) {
    if (vorbis_->v) stb_vorbis_close(vorbis_->v);
    delete vorbis_;
  }
}

std::string error_text(int code) {
  switch (code) {
    case VORBIS__no_error: return "no error";
    case VORBIS_need_more_data: return "file is truncated";
    case VORBIS_invalid_api_mixing: return "invalid call";
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_feature_not_supported: return "unsupported feature";
    case VORBIS_too_many_channels: return "too many channels";
    case VORBIS_file_open_failure: return "cannot open the file";
    case VORBIS_seek_without_length: return "stream is not seekable";
    case VORBIS_unexpected_eof: return "unexpected end of file";
    case VORBIS_seek_invalid: return "seek past the end";
    case VORBIS_invalid_setup: return "bad Vorbis header";
    case VORBIS_invalid_stream: return "corrupt stream";
    case VORBIS_missing_capture_pattern: return "not Ogg Vorbis data";
    case VORBIS_invalid_stream_structure_version: return "unsupported Ogg version";
    case VORBIS_continued_packet_flag_invalid: return "bad packet";
    case VORBIS_incorrect_stream_serial_number: return "corrupt link in the stream";
    case VORBIS_invalid_first_page: return "not Ogg Vorbis data";
    case VORBIS_bad_packet_type: return "bad packet";
    case VORBIS_cant_find_last_page: return "cannot find the last page";
    case VORBIS_seek_failed: return "seek failed";
    case VORBIS_ogg_skeleton_not_supported: return "unsupported Ogg skeleton";
    default: return "error " + std::to_string(code);
  }
}

std::unique_ptr<ogg_stream> ogg_stream::open(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = std::filesystem::exists(file, ec) ? "not a regular file" : "No such file or directory";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff len = in.tellg();
  in.seekg(0);
  if (len < 0 || static_cast<uint64_t>(len) > MAX_FILE_BYTES) {
    error = "file too large";
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), len)) {
    error = "read error";
    return nullptr;
  }
  return open_memory(std::move(bytes), error);
}

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// stb_vorbis cannot back out of a comment header whose list it failed to allocate (it walks the missing list
// while cleaning up), so a damaged count is refused before it gets there. Real files carry a few comments; ours
// carry none.
constexpr uint32_t MAX_COMMENTS = 1024;

bool comment_header_sane(const std::vector<uint8_t>& bytes) {
  static constexpr uint8_t MARK[7] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  const size_t scan = std::min(bytes.size(), size_t(64) << 10);
  const auto at = std::search(bytes.begin(), bytes.begin() + long(scan), std::begin(MARK), std::end(MARK));
  if (at == bytes.begin() + long(scan)) return true;  // no comment header where stb will look: stb refuses
  size_t pos = size_t(at - bytes.begin()) + sizeof MARK;
  if (bytes.size() - pos < 4) return false;
  const uint32_t vendor = le32(bytes.data() + pos);
  if (vendor > bytes.size() - pos - 4 || bytes.size() - pos - 4 - vendor < 4) return false;
  pos += 4 + vendor;
  return le32(bytes.data() + pos) <= MAX_COMMENTS;
}

}  // namespace

std::unique_ptr<ogg_stream> ogg_stream::open_memory(std::vector<uint8_t> bytes, std::string& error) {
  if (bytes.size() > MAX_FILE_BYTES) {
    error = "file too large";
    return nullptr;
  }
  if (!comment_header_sane(bytes)) {
    error = error_text(VORBIS_invalid_setup);
    return nullptr;
  }
  std::unique_ptr<ogg_stream> s(new ogg_stream());
  s->bytes_ = std::move(bytes);
  s->vorbis_ = new state;
  int rc = 0;
  stb_vorbis_alloc arena{s->vorbis_->arena.data(), static_cast<int>(s->vorbis_->arena.size())};
  s->vorbis_->v = stb_vorbis_open_memory(s->bytes_.data(), static_cast<int>(s->bytes_.size()), &rc, &arena);
  if (!s->vorbis_->v) {
    error = error_text(rc == VORBIS__no_error ? VORBIS_invalid_first_page : rc);
    return nullptr;
  }
  const stb_vorbis_info vi = stb_vorbis_get_info(s->vorbis_->v);
  if (vi.channels < 1 || vi.sample_rate < 1 || vi.sample_rate > unsigned(INT_MAX)) {
    error = "no audio channels";
    return nullptr;
  }
  s->info_.rate = static_cast<int>(vi.sample_rate);
  s->info_.channels = vi.channels;
  const unsigned total = stb_vorbis_stream_length_in_samples(s->vorbis_->v);
  s->info_.frames = total;
  stb_vorbis_get_error(s->vorbis_->v);  // a missing length is not a fault of the stream
  return s;
}

ogg_decoder::read_status ogg_stream::read(float* left, float* right, int max_frames, int& got) {
  got = 0;
  stb_vorbis* v = vorbis_->v;
  const int channels = std::min(info_.channels, 2);
  while (got < max_frames) {
    float* out[2] = {left + got, right + got};
    const int n = stb_vorbis_get_samples_float(v, channels, out, max_frames - got);
    if (n <= 0) {
      const int err = stb_vorbis_get_error(v);
      // Running off the last page is how stb reports the end of a file cut short; the rest are damage.
      if (err == VORBIS__no_error) return ogg_decoder::read_status::end;
      last_error_ = err;
      return ogg_decoder::read_status::failed;
    }
    for (int i = got; i < got + n; ++i) {
      const float a = left[i];
      const float b = channels > 1 ? right[i] : a;
      // Corrupt blocks can decode to huge or NaN values; a child must never hear that.
      left[i] = std::isfinite(a) ? std::clamp(a, -1.0f, 1.0f) : 0.0f;
      right[i] = std::isfinite(b) ? std::clamp(b, -1.0f, 1.0f) : 0.0f;
    }
    got += n;
  }
  return ogg_decoder::read_status::ok;
}

bool ogg_stream::seek(int64_t frame) {
  if (frame < 0) frame = 0;
  if (info_.frames > 0 && frame > info_.frames) frame = info_.frames;
  if (frame > int64_t(UINT_MAX)) frame = UINT_MAX;
  if (!stb_vorbis_seek(vorbis_->v, static_cast<unsigned>(frame))) {
    last_error_ = stb_vorbis_get_error(vorbis_->v);
    if (last_error_ == 0) last_error_ = VORBIS_seek_failed;
    return false;
  }
  return true;
}

}  // namespace engine::audio::stb
