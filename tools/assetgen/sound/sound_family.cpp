// The "sound" family of assetgen: built-in sounds and music, and the animals' animation sounds.
// Where the game finds them: the sound manager searches "misc/sound/" first and "coloring_animal/sound/" second,
// so every name here is found whatever the language; a built-in sound asset NAME is the file
// "misc/sound/NAME.ogg" (also listed in "misc/sounds.json" as {"NAME": "misc/sound/NAME.ogg"}).
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "generators.hpp"
#include "sound/effects.hpp"

namespace assetgen::sound {
namespace {

bool generate_sounds(const options& opt) {
  std::vector<std::string> builtin, animal;
  bool ok = generate_builtin_sounds(opt.out, builtin);
  ok = generate_animal_sounds(opt.out, animal) && ok;
  nlohmann::ordered_json index = nlohmann::ordered_json::object();
  for (const auto& rel : builtin) {
    const auto slash = rel.find_last_of('/');
    index[rel.substr(slash + 1, rel.size() - slash - 5)] = rel;
  }
  std::ofstream f(opt.out / "misc/sounds.json");
  f << index.dump(1) << "\n";
  ok = ok && f.good();
  std::fprintf(stderr, "assetgen: sound wrote %zu built-in and %zu animal sounds\n", builtin.size(), animal.size());
  return ok;
}

const registrar reg{"sound", 25, &generate_sounds};

}  // namespace
}  // namespace assetgen::sound
