// The generator families of assetgen and the options they share.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct options {
  std::filesystem::path out;    // the asset tree (build/assets)
  std::filesystem::path packs;  // the voice packs (build/packs)
  std::string only;             // run one family only (for quick iteration), empty = all
};

struct family {
  std::string name;
  int order;  // families run in increasing order
  std::function<bool(const options&)> run;
};

// Each family registers itself from its own file with a static registrar:
//   static assetgen::registrar reg{"animals", 10, &generate_animals};
struct registrar {
  registrar(std::string name, int order, std::function<bool(const options&)> run);
};

bool run_all(const options& opt);

}  // namespace assetgen
