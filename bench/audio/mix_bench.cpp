// Cost of the mixer on the audio thread: 16 playbacks decoded, resampled, faded and mixed at 48 kHz stereo.
// The counter core_pct is the share of one core the mix takes in real time (CPU time per second of audio).
// References measured in the same run: libvorbisfile decoding alone (the floor the mixer cannot go under),
// and summing 16 already-decoded buffers (what the mix would cost without streaming).
// Fixtures are made with sox (installed by the set-up script) into the system temp folder.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"

extern char** environ;

namespace {

constexpr int RATE = 48000;
constexpr int VOICES = 16;
constexpr int BLOCK = 1024;  // one SDL callback's worth

// A 10 s two-tone file; sox is run without a shell, with fixed arguments.
std::filesystem::path fixture(int rate, int channels, int tone) {
  auto dir = std::filesystem::temp_directory_path() / "cz_bench_audio";
  std::filesystem::create_directories(dir);
  auto f = dir / ("tone_" + std::to_string(rate) + "_" + std::to_string(channels) + "_" + std::to_string(tone) + ".ogg");
  if (std::filesystem::exists(f)) return f;
  std::vector<std::string> args = {"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
                                   f.string(), "synth", "10", "sine", std::to_string(220 + 55 * tone),
                                   "sine", std::to_string(330 + 40 * tone), "vol", "0.3"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return f;
}

void report(benchmark::State& state) {
  // Each iteration renders BLOCK frames, i.e. BLOCK / RATE seconds of sound.
  // Inverted rate: CPU seconds per (iteration x value); with value = audio seconds / 100 this is percent
  // (Google Benchmark prints it with an "s" suffix all the same).
  state.counters["core_pct"] = benchmark::Counter(BLOCK / (100.0 * RATE), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BLOCK);
}

void mix_streams(benchmark::State& state, int source_rate, int channels) {
  engine::audio::mixer m(RATE, 32);
  std::vector<int> streams;
  for (int t = 0; t < 4; ++t) streams.push_back(m.create_stream(fixture(source_rate, channels, t)));
  std::vector<int> playbacks;
  for (int i = 0; i < VOICES; ++i) {
    playbacks.push_back(m.play(streams[static_cast<size_t>(i) % streams.size()], 10, true));
    m.set_gain(playbacks.back(), 0.2 + 0.05 * (i % 4));
  }
  if (m.playing_count() != VOICES) state.SkipWithError("fixtures missing: is sox installed?");
  std::vector<float> out(BLOCK * 2);
  int n = 0;
  for (auto _ : state) {
    // A fade every so often, as the game does with music and voices.
    if (++n % 64 == 0) m.set_gain(playbacks[static_cast<size_t>(n / 64 % VOICES)], 0.1 + (n % 3) * 0.1, 50);
    m.render(out.data(), BLOCK);
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}

void BM_Mix16_Stereo48k(benchmark::State& state) { mix_streams(state, 48000, 2); }
void BM_Mix16_Stereo44k1_Resampled(benchmark::State& state) { mix_streams(state, 44100, 2); }
void BM_Mix16_Mono22k05_Resampled(benchmark::State& state) { mix_streams(state, 22050, 1); }

// Reference: libvorbisfile decoding the same 16 stereo 48 kHz streams, nothing else.
void BM_Reference_DecodeOnly16(benchmark::State& state) {
  std::vector<OggVorbis_File> files(VOICES);
  for (int i = 0; i < VOICES; ++i) ov_fopen(fixture(48000, 2, i % 4).c_str(), &files[static_cast<size_t>(i)]);
  for (auto _ : state) {
    for (auto& vf : files) {
      int left = BLOCK;
      while (left > 0) {
        float** pcm = nullptr;
        int link = 0;
        long got = ov_read_float(&vf, &pcm, left, &link);
        if (got <= 0) {
          ov_pcm_seek(&vf, 0);
          continue;
        }
        benchmark::DoNotOptimize(pcm[0][0]);
        left -= static_cast<int>(got);
      }
    }
  }
  for (auto& vf : files) ov_clear(&vf);
  report(state);
}

// Reference: summing 16 decoded stereo buffers with a gain each, no decoding, no limiter.
void BM_Reference_SumDecoded16(benchmark::State& state) {
  std::vector<std::vector<float>> src(VOICES, std::vector<float>(BLOCK * 2, 0.1f));
  std::vector<float> out(BLOCK * 2);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (int v = 0; v < VOICES; ++v) {
      const float g = 0.2f + 0.01f * v;
      const float* s = src[static_cast<size_t>(v)].data();
      for (int i = 0; i < BLOCK * 2; ++i) out[static_cast<size_t>(i)] += s[i] * g;
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}

BENCHMARK(BM_Mix16_Stereo48k);
BENCHMARK(BM_Mix16_Stereo44k1_Resampled);
BENCHMARK(BM_Mix16_Mono22k05_Resampled);
BENCHMARK(BM_Reference_DecodeOnly16);
BENCHMARK(BM_Reference_SumDecoded16);

}  // namespace

BENCHMARK_MAIN();
