/*
 * Writes text files and rounds numbers for output.
 */
#include "common/files.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace assetgen::common {

bool write_text_file(const std::filesystem::path& file, const std::string& content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary);
  out << content;
  // Closing flushes the buffer, so a late write error shows in the test below, as does a folder
  // that could not be made.
  out.close();
  if (!out) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

double r2(double v) {
  const double r = std::round(v * 100.0) / 100.0;
  // For example, -0.004 rounds to -0.0, which compares equal to 0.0.
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the output
}

}  // namespace assetgen::common
