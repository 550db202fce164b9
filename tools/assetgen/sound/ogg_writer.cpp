#include "sound/ogg_writer.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace assetgen::sound {

std::string encode_ogg(const std::vector<float>& samples, int rate, float quality, unsigned serial) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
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

bool write_ogg(const std::filesystem::path& path, const std::vector<float>& samples, int rate, float quality) {
  unsigned serial = 2166136261u;
  for (char ch : path.filename().string()) serial = (serial ^ unsigned(char(ch))) * 16777619u;
  const std::string data = encode_ogg(samples, rate, quality, serial);
  if (data.empty()) {
    std::fprintf(stderr, "assetgen sound: encoder refused %s\n", path.c_str());
    return false;
  }
  std::error_code ec;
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
