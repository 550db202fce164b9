// A bounded stand-in for libFuzzer's main, for compilers without -fsanitize=fuzzer.
// Feeds every file of the corpus folders, then that many mutations of them (byte flips, inserts, cuts,
// splices), deterministically from --seed. Under the test build's sanitizers this finds the cheap crashes;
// long coverage-guided runs use the real libFuzzer through scripts/fuzz.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using bytes = std::vector<uint8_t>;

bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bytes mutate(const bytes& base, const std::vector<bytes>& corpus, std::mt19937& rng) {
  bytes out = base;
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    const size_t n = out.size();
    switch (rng() % 6) {
      case 0:  // flip a bit
        if (n) out[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // set an interesting byte
        if (n) {
          static const uint8_t special[] = {0, 1, 0x7f, 0x80, 0xff, '"', '\\', '[', ']', '=', '\n', '{', '}'};
          out[rng() % n] = special[rng() % sizeof special];
        }
        break;
      case 2:  // insert random bytes
        out.insert(out.begin() + static_cast<long>(n ? rng() % (n + 1) : 0), 1 + rng() % 4,
                   static_cast<uint8_t>(rng()));
        break;
      case 3:  // cut a range
        if (n) {
          const size_t at = rng() % n;
          out.erase(out.begin() + static_cast<long>(at),
                    out.begin() + static_cast<long>(std::min(n, at + 1 + rng() % 16)));
        }
        break;
      case 4:  // truncate
        if (n) out.resize(rng() % n);
        break;
      default:  // splice with another corpus entry
        if (!corpus.empty()) {
          const bytes& other = corpus[rng() % corpus.size()];
          if (!other.empty()) {
            const size_t from = rng() % other.size();
            out.insert(out.begin() + static_cast<long>(n ? rng() % (n + 1) : 0), other.begin() + static_cast<long>(from),
                       other.end());
          }
        }
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 10000;
  unsigned seed = 1;
  std::vector<bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& e : std::filesystem::directory_iterator(arg))
        if (e.is_regular_file()) corpus.push_back(read_file(e.path()));
    } else if (std::filesystem::is_regular_file(arg)) {
      corpus.push_back(read_file(arg));
    }
  }
  if (corpus.empty()) corpus.push_back({});
  for (const bytes& c : corpus) LLVMFuzzerTestOneInput(c.data(), c.size());

  std::mt19937 rng(seed);
  for (long r = 0; r < runs; ++r) {
    const bytes input = mutate(corpus[rng() % corpus.size()], corpus, rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("fuzz: %zu corpus entries, %ld mutated runs, no crash\n", corpus.size(), runs);
  return 0;
}
