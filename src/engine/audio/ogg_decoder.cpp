// Ogg Vorbis decoding through libvorbisfile on a plain file descriptor.
// pread keeps our own offset, so the reader takes no stdio lock: it may run on the audio thread.
#include "engine/audio/ogg_decoder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace engine::audio {

namespace {

// A few holes in a row are normal after a seek or a lost page; many mean the data is garbage.
constexpr int MAX_HOLES_IN_ROW = 8;

// The data source handed to libvorbisfile. `offset` moves only through the callbacks below, as
// pread leaves the descriptor's own position alone; `size` is taken once at opening and serves
// seeks from the end.
struct file_reader {
  int fd = -1;
  int64_t offset = 0;
  int64_t size = 0;
};

// Keeps reading until the request is filled, because pread may return less than asked or be
// interrupted by a signal. End of file and a read error both end the loop with a short count.
size_t read_cb(void* ptr, size_t size, size_t nmemb, void* source) {
  auto* f = static_cast<file_reader*>(source);
  if (size == 0 || nmemb == 0) return 0;
  size_t want = size * nmemb;
  size_t done = 0;
  auto* out = static_cast<char*>(ptr);
  while (done < want) {
    ssize_t n = ::pread(f->fd, out + done, want - done, static_cast<off_t>(f->offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
    f->offset += n;
  }
  // fread's contract: whole items, not bytes.
  return done / size;
}

int seek_cb(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<file_reader*>(source);
  // An unknown `whence` gives -1 and is refused below. A target past the end is accepted; the next
  // read then returns 0 items.
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->size : -1;
  if (base < 0) return -1;
  int64_t to = base + offset;
  if (to < 0) return -1;
  f->offset = to;
  return 0;
}

long tell_cb(void* source) { return static_cast<long>(static_cast<file_reader*>(source)->offset); }

}  // namespace

// libvorbisfile keeps a pointer to `file` inside `vf`, so both live together on the heap and must
// not move while the decoder is open. The destructor clears `vf` before closing the descriptor it
// reads from.
struct ogg_decoder::impl {
  file_reader file;
  OggVorbis_File vf{};
  bool vf_open = false;
  ~impl() {
    if (vf_open) ov_clear(&vf);
    if (file.fd >= 0) ::close(file.fd);
  }
};

ogg_decoder::ogg_decoder() : impl_(std::make_unique<impl>()) {}
ogg_decoder::~ogg_decoder() = default;

std::string vorbis_error_text(int code) {
  switch (code) {
    case OV_FALSE: return "no data";
    case OV_EOF: return "end of file";
    case OV_HOLE: return "gap in the data";
    case OV_EREAD: return "read error";
    case OV_EFAULT: return "internal decoder fault";
    case OV_EIMPL: return "unsupported feature";
    case OV_EINVAL: return "invalid argument";
    case OV_ENOTVORBIS: return "not Ogg Vorbis data";
    case OV_EBADHEADER: return "bad Vorbis header";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_ENOTAUDIO: return "not audio data";
    case OV_EBADPACKET: return "bad packet";
    case OV_EBADLINK: return "corrupt link in the stream";
    case OV_ENOSEEK: return "stream is not seekable";
    default: return "error " + std::to_string(code);
  }
}

// Every early return drops `d`, whose impl closes the descriptor; `vf_open` tells it whether there
// is decoder state to clear as well.
std::unique_ptr<ogg_decoder> ogg_decoder::open(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<ogg_decoder> d(new ogg_decoder());
  impl& m = *d->impl_;
  m.file.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (m.file.fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // Opening a directory read-only succeeds, so the file type has to be checked separately.
  if (::fstat(m.file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return nullptr;
  }
  m.file.size = st.st_size;
  // No close callback: the descriptor is ours to close, also when opening fails.
  ov_callbacks cb{read_cb, seek_cb, nullptr, tell_cb};
  int rc = ov_open_callbacks(&m.file, &m.vf, nullptr, 0, cb);
  if (rc != 0) {
    error = vorbis_error_text(rc);
    return nullptr;
  }
  m.vf_open = true;
  const vorbis_info* vi = ov_info(&m.vf, -1);
  if (!vi || vi->channels < 1 || vi->rate < 1) {
    error = "no audio channels";
    return nullptr;
  }
  d->info_.rate = static_cast<int>(vi->rate);
  d->info_.channels = vi->channels;
  ogg_int64_t total = ov_pcm_total(&m.vf, -1);
  // ov_pcm_total returns a negative code when the length is unknown; 0 stands for that, and seek()
  // then skips its upper clamp.
  d->info_.frames = total > 0 ? total : 0;
  return d;
}

// Loops because ov_read_float may hand back fewer frames than asked, often just one decoded block.
// On `end` or `failed`, the `got` frames already written remain valid.
ogg_decoder::read_status ogg_decoder::read(float* left, float* right, int max_frames, int& got) {
  got = 0;
  impl& m = *impl_;
  while (got < max_frames) {
    float** pcm = nullptr;
    int link = 0;
    long n = ov_read_float(&m.vf, &pcm, max_frames - got, &link);
    if (n == 0) return read_status::end;
    // OV_HOLE is negative too, so it must be tested before the general error branch. The count is
    // a member and carries over between calls: eight holes in a row are skipped, the ninth fails,
    // and any decoded block resets it.
    if (n == OV_HOLE) {
      if (++holes_in_row_ > MAX_HOLES_IN_ROW) {
        last_error_ = OV_HOLE;
        return read_status::failed;
      }
      continue;
    }
    if (n < 0) {
      last_error_ = static_cast<int>(n);
      return read_status::failed;
    }
    holes_in_row_ = 0;
    // Links of a chained file can differ in channel count, so it is looked up for the link this
    // block came from; reading pcm[1] of a mono link would run past the channel array.
    const vorbis_info* vi = ov_info(&m.vf, link);
    int channels = vi ? vi->channels : 1;
    const float* l = pcm[0];
    const float* r = channels > 1 ? pcm[1] : pcm[0];
    for (long i = 0; i < n; ++i) {
      float a = l[i], b = r[i];
      // Corrupt blocks can decode to huge or NaN values; a child must never hear that.
      left[got + i] = std::isfinite(a) ? std::clamp(a, -1.0f, 1.0f) : 0.0f;
      right[got + i] = std::isfinite(b) ? std::clamp(b, -1.0f, 1.0f) : 0.0f;
    }
    got += static_cast<int>(n);
  }
  return read_status::ok;
}

// A frame beyond a known length is clamped to the end, so the seek itself is still attempted. On
// failure the error code is kept for last_error().
bool ogg_decoder::seek(int64_t frame) {
  if (frame < 0) frame = 0;
  if (info_.frames > 0 && frame > info_.frames) frame = info_.frames;
  int rc = ov_pcm_seek(&impl_->vf, frame);
  if (rc != 0) {
    last_error_ = rc;
    return false;
  }
  holes_in_row_ = 0;
  return true;
}

}  // namespace engine::audio
