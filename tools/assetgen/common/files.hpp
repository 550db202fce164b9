// Writing text files of the asset tree and rounding numbers for JSON, so that output is byte-for-byte stable.
#pragma once

#include <filesystem>
#include <string>

namespace assetgen::common {

bool write_text_file(const std::filesystem::path& file, const std::string& content);
// Rounded to 1/100: keeps rig files small and identical between runs and machines.
double r2(double v);

}  // namespace assetgen::common
