/*
 * Turns text into samples by running espeak-ng as a child process and reading back the WAV file it
 * writes. speak() writes the text file, starts the command, waits for it, then hands the bytes to
 * parse_wav(). Trimming is a separate step for the caller, because speak() returns the silence
 * too. Calls share nothing but the work folder, so those running at once there need different job
 * names.
 */
#include "voice/espeak.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace assetgen::voice {
namespace {

// Going through uint8_t stops bytes of 0x80 and above from being sign-extended, and the shifts
// make the result independent of the host's byte order. The caller must make sure that four bytes
// are there.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// A file that cannot be opened gives an empty string, which parse_wav() refuses by its length
// check.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// Walks the chunks until "data". The samples are untouched on failure, but rate may already have
// changed.
bool parse_wav(const std::string& b, std::vector<float>& samples, int& rate) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
  std::size_t at = 12;
  int channels = 0, bits = 0;
  rate = 0;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    std::size_t size = le32(b, at + 4);
    const std::size_t body = at + 8;
    // espeak-ng writing to a pipe leaves the sizes at their maximum: the data then runs to the end.
    if (size > b.size() - body) size = b.size() - body;
    if (id == "fmt " && size >= 16) {
      if (le16(b, body) != 1) return false;  // PCM only
      channels = le16(b, body + 2);
      rate = int(le32(b, body + 4));
      bits = le16(b, body + 14);
    } else if (id == "data") {
      // A "data" chunk ahead of "fmt " fails here, as channels is still 0.
      if (channels < 1 || bits != 16 || rate <= 0) return false;
      // Rounds down to whole frames: 1001 bytes of mono give 500 samples.
      const std::size_t frames = size / (2 * std::size_t(channels));
      samples.resize(frames);
      for (std::size_t k = 0; k < frames; ++k) {
        // First channel only; espeak-ng writes mono.
        samples[k] = float(std::int16_t(le16(b, body + k * 2 * channels))) / 32768.0f;
      }
      return true;
    }
    // RIFF pads odd-sized chunks with one byte that the size does not count.
    at = body + size + (size & 1);
  }
  return false;
}

void trim_silence(std::vector<float>& s, int rate, double pad) {
  const float threshold = 0.01f;
  std::size_t first = 0, last = s.size();
  while (first < s.size() && std::fabs(s[first]) < threshold) ++first;
  while (last > first && std::fabs(s[last - 1]) < threshold) --last;
  // Empty or wholly quiet input ends here, before the padding could bring silence back.
  if (first >= last) {
    s.clear();
    return;
  }
  const std::size_t p = std::size_t(pad * rate);
  // The test keeps the unsigned subtraction from wrapping. At 22050 Hz a pad of 0.05 is 1102
  // samples, so speech starting at sample 500 keeps everything before it.
  first = first > p ? first - p : 0;
  last = std::min(s.size(), last + p);
  s = std::vector<float>(s.begin() + std::ptrdiff_t(first), s.begin() + std::ptrdiff_t(last));
}

speech speak(const std::string& voice, const std::string& text, int words_per_minute, int pitch,
             const std::filesystem::path& work_dir, const std::string& job) {
  speech out;
  const auto txt = work_dir / (job + ".txt");
  const auto wav = work_dir / (job + ".wav");
  {
    std::ofstream f(txt, std::ios::binary);
    f << text;
    if (!f.good()) {
      out.error = "cannot write " + txt.string();
      return out;
    }
  }
  const std::string rate_s = std::to_string(words_per_minute), pitch_s = std::to_string(pitch);
  const std::string txt_s = txt.string(), wav_s = wav.string();
  // -b 1: the text file is UTF-8. -q is not used: -w already keeps it off the sound card.
  std::vector<std::string> args = {"espeak-ng", "-v", voice, "-s", rate_s, "-p", pitch_s, "-b", "1",
                                   "-w", wav_s, "-f", txt_s};
  std::vector<char*> argv;
  // These pointers refer to the strings in args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // espeak-ng reports unknown words on stderr; keep the build log readable.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // posix_spawnp returns the error number itself, so the message uses rc and not errno.
  const int rc = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    out.error = std::string("cannot start espeak-ng: ") + std::strerror(rc);
    std::filesystem::remove(txt);
    return out;
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated until the child is collected.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::filesystem::remove(txt);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    out.error = "espeak-ng failed for voice " + voice;
    std::filesystem::remove(wav);
    return out;
  }
  const std::string bytes = read_all(wav);
  std::filesystem::remove(wav);
  if (!parse_wav(bytes, out.samples, out.rate)) out.error = "espeak-ng wrote no usable WAV";
  return out;
}

}  // namespace assetgen::voice
