// Helpers of the services tests: scratch folders, a pack source built on disk, draining the service queue,
// and the loopback HTTP server (data/pack_server.py) started and stopped by the test.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/service_queue.hpp"
#include "engine/storage/sha256.hpp"
#include "support/pack_server.hpp"

namespace cz_test {

namespace fs = std::filesystem;

// A fresh, empty folder under CZ_TEST_TMP (or the system's temp folder) named after the test.
inline fs::path scratch_dir(const std::string& name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  fs::path dir = fs::path(root ? root : fs::temp_directory_path().string()) / "services" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void write_bytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Deterministic filler of a given size, different per seed.
inline std::string filler(size_t size, unsigned seed) {
  std::string s(size, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// A pack source folder: index.json plus the files, each pack {file name -> bytes}.
struct source_pack {
  std::string name;
  long long version = 1;
  std::map<std::string, std::string> files;
};

inline nlohmann::ordered_json index_json(const std::vector<source_pack>& packs) {
  nlohmann::ordered_json packs_j = nlohmann::ordered_json::object();
  for (const source_pack& p : packs) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const auto& [n, bytes] : p.files) {
      files.push_back({{"name", n}, {"size", bytes.size()}, {"sha256", engine::sha256::hex_of(bytes)}});
    }
    packs_j[p.name] = {{"version", p.version}, {"files", files}};
  }
  return {{"version", 1}, {"packs", packs_j}};
}

inline void write_source(const fs::path& dir, const std::vector<source_pack>& packs) {
  for (const source_pack& p : packs) {
    for (const auto& [n, bytes] : p.files) write_bytes(dir / p.name / n, bytes);
  }
  write_bytes(dir / "index.json", index_json(packs).dump(2));
}

// Every "remote_assets" record until one ends the download ("complete" or "error"), waiting up to 30 s.
inline std::vector<engine::service_record> records_until_end(engine::service_queue& q,
                                                             const std::string& id = "remote_assets") {
  std::vector<engine::service_record> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    for (auto& r : q.take_all()) {
      if (r.id() != id) continue;
      out.push_back(r);
      const std::string s = r.get_string("status");
      if (s == "complete" || s == "error") return out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return out;
}

// The loopback server; the port is chosen by the system and read from the server's first line.
using http_server = test_support::pack_server;

}  // namespace cz_test
