// Shared by the storage tests: a fresh scratch folder per test and a recorder of log lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/runtime/log.hpp"

namespace storage_test {

// An empty folder under CZ_TEST_TMP, named after the test.
inline std::filesystem::path scratch(const std::string& name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  auto dir = std::filesystem::path(root ? root : "/tmp/cz-test") / "storage" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void put(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string get(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records the warnings and errors logged while it lives; stderr stays quiet meanwhile.
class log_capture {
 public:
  log_capture() {
    engine::log_set_stderr(false);
    id_ = engine::log_add_sink([this](engine::log_level l, std::string_view m) {
      if (l >= engine::log_level::warn) lines.emplace_back(m);
    });
  }
  ~log_capture() {
    engine::log_remove_sink(id_);
    engine::log_set_stderr(true);
  }
  std::vector<std::string> lines;

 private:
  int id_;
};

}  // namespace storage_test
