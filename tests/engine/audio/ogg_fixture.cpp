/*
 * Encodes caller-supplied samples to an Ogg Vorbis file, decodes such a file back to interleaved
 * stereo floats, and prepares an empty folder for a test's output. Encoding runs as a chain:
 * samples fill the analysis buffer, analysis yields blocks, blocks become packets, and packets are
 * gathered into pages that go to disk. The sine writer only supplies a sample function to that
 * chain.
 */
#include "ogg_fixture.hpp"

#include <vorbis/vorbisenc.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cz_test {

namespace {
void write_page(std::FILE* f, const ogg_page& page) {
  std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
  std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
}
}  // namespace

bool write_ogg(const std::filesystem::path& file, int rate, int channels, long frames, const sample_fn& sample,
               float quality) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Fails for a rate, channel count and quality the encoder has no mode for; only the info struct
  // and the file exist yet, so only they are released.
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  ogg_packet header, header_comm, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comm);
  ogg_stream_packetin(&os, &header_code);
  // Flushing, unlike pageout, emits part-filled pages, so the headers end on their own page and
  // audio starts on a fresh one, as Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) write_page(f, page);

  constexpr long BLOCK = 1024;
  long done = 0;
  bool eos = false;
  while (!eos) {
    // With 2500 frames the passes take 1024, 1024 and 452, then 0, which selects the end-of-stream
    // branch.
    long n = std::min(BLOCK, frames - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = sample(done + i, c);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    }
    // A submission may yield no block or several, because the encoder holds samples back until it
    // has enough for a window.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page) != 0) {
          write_page(f, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n <= 0 && !eos) {
      while (ogg_stream_flush(&os, &page) != 0) write_page(f, page);
      eos = true;
    }
  }
  // Torn down in reverse order of setup, since the block refers to the DSP state and that to the
  // info.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0;
}

bool write_sine(const std::filesystem::path& file, int rate, int channels, double seconds, double hz,
                float amplitude) {
  long frames = std::lround(seconds * rate);
  // The phase comes from the absolute frame index, so the wave stays continuous across encoder
  // blocks.
  return write_ogg(file, rate, channels, frames, [&](long i, int) {
    return static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  });
}

std::vector<float> decode_reference(const std::filesystem::path& file) {
  std::vector<float> out;
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return out;
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    long n = ov_read_float(&vf, &pcm, 4096, &link);
    // A hole is a gap in the data, and decoding can go on after it; other negative results end the
    // loop, keeping what was decoded.
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    int ch = ov_info(&vf, link)->channels;
    for (long i = 0; i < n; ++i) {
      out.push_back(pcm[0][i]);
      // Channels past the second are dropped.
      out.push_back(ch > 1 ? pcm[1][i] : pcm[0][i]);
    }
  }
  ov_clear(&vf);
  return out;
}

std::filesystem::path scratch_dir(const std::string& test_name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().c_str()) /
                              "engine_audio" / test_name;
  // A second call with the same name deletes what the first one left.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace cz_test
