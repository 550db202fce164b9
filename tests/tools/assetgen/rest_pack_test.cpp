// The voice packs and their index: one pack "sound/<code>" per language but English, each listing exactly the
// files of its folder with their sizes and SHA-256 (checked against sha256sum, an implementation of
// its own).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
const fs::path PACKS = CZ_PACKS_DIR;

// File name -> hash of every .ogg of a folder, by the reference tool, in one run per folder.
std::map<std::string, std::string> sha256sum(const fs::path& dir) {
  // The folder is our own build folder; quoting keeps it one argument.
  const std::string cmd = "cd '" + dir.string() + "' && sha256sum *.ogg";
  std::map<std::string, std::string> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    std::string l(line);
    if (l.size() < 67) continue;
    std::string name = l.substr(66);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    out[name] = l.substr(0, 64);
  }
  pclose(f);
  return out;
}

TEST(RestPacks, IndexListsExactlyTheFilesOfEachPack) {
  std::ifstream in(PACKS / "index.json");
  const auto index = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(index.is_object()) << "packs/index.json missing or not JSON";
  EXPECT_EQ(index["version"], 1);
  const auto& packs = index["packs"];
  const std::set<std::string> codes = {"ru", "ar", "de", "es", "fa", "fr", "he", "id", "it", "ko",
                                       "nl", "pl", "pt", "ro", "th", "tr", "uk", "vi", "zh"};
  EXPECT_EQ(packs.size(), codes.size());
  EXPECT_FALSE(packs.contains("sound/en")) << "English ships with the game";
  int hashed = 0;
  for (const auto& code : codes) {
    const std::string name = "sound/" + code;
    ASSERT_TRUE(packs.contains(name)) << name;
    const auto& pack = packs[name];
    EXPECT_GE(pack["version"].get<int>(), 1);
    std::set<std::string> listed;
    auto reference = sha256sum(PACKS / name);
    for (const auto& f : pack["files"]) {
      const std::string file = f["name"];
      EXPECT_EQ(file.find('/'), std::string::npos) << file;
      EXPECT_TRUE(listed.insert(file).second) << file << " listed twice";
      const fs::path path = PACKS / name / file;
      ASSERT_TRUE(fs::exists(path)) << path;
      EXPECT_EQ(fs::file_size(path), f["size"].get<uint64_t>()) << path;
      EXPECT_EQ(reference[file], f["sha256"].get<std::string>()) << path;
      ++hashed;
    }
    std::set<std::string> present;
    for (const auto& e : fs::directory_iterator(PACKS / name)) present.insert(e.path().filename().string());
    EXPECT_EQ(present, listed) << name << ": the folder and the index disagree";
  }
  EXPECT_EQ(hashed, 123 * 19);
}

}  // namespace
