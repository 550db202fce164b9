// assetgen --out ASSET_DIR --packs PACK_DIR: writes the whole asset tree the game reads and the voice packs.
// Each asset family registers a generator function; they run in a fixed order so the output is deterministic.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "generators.hpp"

int main(int argc, char** argv) {
  assetgen::options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      opt.out = argv[++i];
    } else if (a == "--packs" && i + 1 < argc) {
      opt.packs = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      opt.only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: assetgen --out ASSET_DIR --packs PACK_DIR [--only FAMILY]\n");
      return 2;
    }
  }
  if (opt.out.empty() || opt.packs.empty()) {
    std::fprintf(stderr, "assetgen: --out and --packs are required\n");
    return 2;
  }
  std::filesystem::create_directories(opt.out);
  std::filesystem::create_directories(opt.packs);
  return assetgen::run_all(opt) ? 0 : 1;
}
