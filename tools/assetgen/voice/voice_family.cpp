// The "voice" family of assetgen: every voice-over in the twenty languages, and the voice packs.
//   English           <out>/sound/en/<name>.ogg          (ships with the game)
//   other languages   <packs>/sound/<code>/<name>.ogg    (downloadable pack "sound/<code>")
//   pack index        <packs>/index.json = {"version":1,"packs":{"sound/fr":{"version":1,"files":[
//                       {"name":"bear_head.ogg","size":123,"sha256":"<64 hex>"}, ...]}, ...}}
//   offered packs     <out>/sound/packs.txt, the index's pack names one a line (known without a network)
// Lines are spoken by espeak-ng (slower and higher than its default, a friendly voice for children), trimmed,
// brought to the voice level (sound/levels.hpp) and encoded as OGG Vorbis. Jobs run on a pool of one thread per
// core; a line longer than MAX_SECONDS is spoken again faster, so every line stays short.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "generators.hpp"
#include "sound/levels.hpp"
#include "sound/ogg_writer.hpp"
#include "voice/espeak.hpp"
#include "voice/lines.hpp"
#include "engine/services/pack_index.hpp"
#include "engine/storage/sha256.hpp"

namespace assetgen::voice {
namespace {

namespace fs = std::filesystem;

constexpr double MAX_SECONDS = 3.6;
constexpr int PITCH = 68;
const int RATES[] = {135, 160, 190, 230};

struct job {
  const language* lang;
  const voiceover* vo;
  std::string data;  // encoded OGG
  std::string error;
};

void run_job(job& j, const fs::path& work, int index) {
  const std::string text = line_text(*j.lang, *j.vo);
  const std::string id = "j" + std::to_string(index);
  for (int wpm : RATES) {
    speech s = speak(j.lang->espeak + "+f3", text, wpm, PITCH, work, id);
    if (!s.error.empty()) s = speak(j.lang->espeak, text, wpm, PITCH, work, id);
    if (!s.error.empty()) {
      j.error = s.error;
      return;
    }
    trim_silence(s.samples, s.rate);
    if (s.samples.empty()) {
      j.error = "espeak-ng spoke nothing";
      return;
    }
    if (double(s.samples.size()) / s.rate > MAX_SECONDS && wpm != RATES[std::size(RATES) - 1]) continue;
    sound::set_level(s.samples, sound::VOICE_RMS_DB, true);
    // Short fades so the voice never starts or stops on a step.
    const std::size_t fin = std::min(s.samples.size(), std::size_t(s.rate / 200));
    for (std::size_t k = 0; k < fin; ++k) {
      s.samples[k] *= float(k) / fin;
      s.samples[s.samples.size() - 1 - k] *= float(k) / fin;
    }
    unsigned serial = 2166136261u;
    for (char ch : j.lang->code + j.vo->name) serial = (serial ^ unsigned((unsigned char)ch)) * 16777619u;
    j.data = sound::encode_ogg(s.samples, s.rate, 0.2f, serial);
    if (j.data.empty()) j.error = "encoder refused the line";
    return;
  }
}

bool write_bytes(const fs::path& p, const std::string& data) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary);
  f.write(data.data(), std::streamsize(data.size()));
  return f.good();
}

bool generate_voices(const options& opt) {
  std::vector<job> jobs;
  for (const auto& lang : languages()) {
    for (const auto& vo : voiceovers()) jobs.push_back({&lang, &vo, {}, {}});
  }
  const fs::path work = opt.packs / ".voice-work";
  std::error_code ec;
  fs::create_directories(work, ec);

  std::atomic<std::size_t> next{0};
  // The cores this process may use (a CI runner or taskset may give fewer than the machine has).
  cpu_set_t cpus;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) threads = std::max(1, CPU_COUNT(&cpus));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < jobs.size(); i = next++) run_job(jobs[i], work, int(i));
    });
  }
  for (auto& t : pool) t.join();
  fs::remove_all(work, ec);

  // Old files would linger in a pack folder without being in its index: start every folder afresh.
  fs::remove_all(opt.out / "sound" / "en", ec);
  for (const auto& lang : languages()) fs::remove_all(opt.packs / "sound" / lang.code, ec);

  bool ok = true;
  nlohmann::ordered_json packs = nlohmann::ordered_json::object();
  for (const auto& lang : languages()) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    std::vector<const job*> mine;
    for (const auto& j : jobs) {
      if (j.lang == &lang) mine.push_back(&j);
    }
    std::sort(mine.begin(), mine.end(), [](const job* a, const job* b) { return a->vo->name < b->vo->name; });
    for (const job* j : mine) {
      if (!j->error.empty()) {
        std::fprintf(stderr, "assetgen voice: %s %s: %s\n", lang.code.c_str(), j->vo->name.c_str(),
                     j->error.c_str());
        ok = false;
        continue;
      }
      const std::string file = j->vo->name + ".ogg";
      const fs::path dest = lang.code == "en" ? opt.out / "sound" / "en" / file
                                              : opt.packs / "sound" / lang.code / file;
      if (!write_bytes(dest, j->data)) {
        std::fprintf(stderr, "assetgen voice: cannot write %s\n", dest.c_str());
        ok = false;
        continue;
      }
      files.push_back({{"name", file}, {"size", j->data.size()}, {"sha256", engine::sha256::hex_of(j->data)}});
    }
    if (lang.code != "en") packs["sound/" + lang.code] = {{"version", VOICE_PACK_VERSION}, {"files", files}};
  }
  const nlohmann::ordered_json index = {{"version", 1}, {"packs", packs}};
  ok = write_bytes(opt.packs / "index.json", index.dump(1) + "\n") && ok;
  std::string shipped;
  for (const auto& [name, pack] : packs.items()) shipped += name + "\n";
  ok = write_bytes(opt.out / engine::services::SHIPPED_PACKS_FILE, shipped) && ok;
  std::fprintf(stderr, "assetgen: voice spoke %zu lines in %zu languages on %u threads\n", jobs.size(),
               languages().size(), threads);
  return ok;
}

const registrar reg{"voice", 30, &generate_voices};

}  // namespace
}  // namespace assetgen::voice
