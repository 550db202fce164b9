// Shared by the storage tests: a fresh scratch folder per test and a recorder of log lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/runtime/log.hpp"
#include "support/log_capture.hpp"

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
struct log_capture : test_support::log_capture {
  log_capture() : test_support::log_capture(options{engine::log_level::warn, true}) {}
};

}  // namespace storage_test
