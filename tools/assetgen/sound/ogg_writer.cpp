/*
 * Turns mono float samples into a complete Ogg Vorbis stream in memory and writes it to disk.
 * write_ogg derives a stream serial from the file name; encode_ogg then encodes, decodes the
 * result to measure its real peak, and repeats from scaled-down samples while that peak is too
 * high. An empty string signals a refused encode all the way up to write_ogg, which reports it and
 * returns false.
 */
#include "sound/ogg_writer.hpp"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace assetgen::sound {
namespace {

std::string encode_once(const std::vector<float>& samples, int rate, float quality, unsigned serial) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
    // Only vi has been set up at this point, so it alone is cleared before the empty result is
    // returned.
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Crayon Zoo");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, int(serial & 0x7fffffff));
  ogg_packet hdr, hdr_comm, hdr_code;
  vorbis_analysis_headerout(&vd, &vc, &hdr, &hdr_comm, &hdr_code);
  ogg_stream_packetin(&os, &hdr);
  ogg_stream_packetin(&os, &hdr_comm);
  ogg_stream_packetin(&os, &hdr_code);
  ogg_page og;
  // A page points into buffers owned by the ogg stream, so its bytes are copied out before the
  // next call on that stream can reuse them.
  auto put = [&](const ogg_page& p) {
    out.append(reinterpret_cast<const char*>(p.header), std::size_t(p.header_len));
    out.append(reinterpret_cast<const char*>(p.body), std::size_t(p.body_len));
  };
  // Headers on pages of their own, as players expect.
  while (ogg_stream_flush(&os, &og) != 0) put(og);

  const std::size_t chunk = 4096;
  std::size_t pos = 0;
  bool eos = false;
  while (!eos) {
    if (pos < samples.size()) {
      const std::size_t n = std::min(chunk, samples.size() - pos);
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (std::size_t k = 0; k < n; ++k) buf[0][k] = std::clamp(samples[pos + k], -1.0f, 1.0f);
      vorbis_analysis_wrote(&vd, int(n));
      pos += n;
    } else {
      // Writing zero samples marks the end of input. The encoder then flags its last packet, and
      // the page carrying that flag sets eos, which is what ends the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// The loudest sample of the encoded stream as a player decodes it; -1 when it does not decode.
double decoded_peak(const std::string& bytes) {
  struct reader {
    const std::string* data;
    std::size_t at = 0;
  } r{&bytes};
  // With no seek callback, vorbisfile reads the bytes once from front to back. The read callback
  // returns 0 when they run out, which counts as end of file.
  ov_callbacks cb{};
  cb.read_func = [](void* dst, std::size_t size, std::size_t n, void* src) -> std::size_t {
    auto* rd = static_cast<reader*>(src);
    const std::size_t want = std::min(size * n, rd->data->size() - rd->at);
    std::memcpy(dst, rd->data->data() + rd->at, want);
    rd->at += want;
    return size ? want / size : 0;
  };
  OggVorbis_File vf;
  if (ov_open_callbacks(&r, &vf, nullptr, 0, cb) != 0) return -1;
  double peak = 0;
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      peak = -1;
      break;
    }
    if (n == 0) break;
    for (long k = 0; k < n; ++k) peak = std::max(peak, double(std::fabs(pcm[0][k])));
  }
  ov_clear(&vf);
  return peak;
}

}  // namespace

std::string encode_ogg(const std::vector<float>& samples, int rate, float quality, unsigned serial) {
  // The codec can overshoot a sharp peak by several dB; a stream that would clip when played is encoded again
  // from quieter samples until its decoded peak stays under the ceiling.
  constexpr double CEILING = 0.94;  // -0.5 dBFS
  std::vector<float> s = samples;
  std::string out;
  for (int tries = 0; tries < 4; ++tries) {
    out = encode_once(s, rate, quality, serial);
    const double peak = out.empty() ? -1 : decoded_peak(out);
    if (peak <= CEILING) break;
    // Aims at 0.9, below the ceiling, to leave room for overshoot in the next encode: a decoded
    // peak of 1.2 gives k = 0.75. The factors accumulate in s, a copy, so the caller's samples
    // stay unchanged.
    const float k = float(0.9 / peak);
    for (float& v : s) v *= k;
  }
  return out;
}

bool write_ogg(const std::filesystem::path& path, const std::vector<float>& samples, int rate, float quality) {
  unsigned serial = 2166136261u;
  // Only the file name is hashed, not its directory, and the unsigned arithmetic wraps.
  for (char ch : path.filename().string()) serial = (serial ^ unsigned(char(ch))) * 16777619u;
  const std::string data = encode_ogg(samples, rate, quality, serial);
  if (data.empty()) {
    std::fprintf(stderr, "assetgen sound: encoder refused %s\n", path.c_str());
    return false;
  }
  std::error_code ec;
  // An error here is not checked by itself: without the directory the file cannot open, and the
  // f.good() test below catches that.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary);
  f.write(data.data(), std::streamsize(data.size()));
  if (!f.good()) {
    std::fprintf(stderr, "assetgen sound: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen::sound
