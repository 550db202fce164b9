// SHA-256 (FIPS 180-4), small and dependency-free, so the asset generator can stamp the voice packs with the
// same code that the pack service verifies them with.
// Owns: the digest, incremental or in one call, and its lower-case hex form. Not here: any file I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class sha256 {
 public:
  using digest = std::array<uint8_t, 32>;

  sha256() { reset(); }
  void reset();
  void update(const void* data, size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // Finishes the message; the object must be reset before it hashes another.
  digest finish();

  static digest of(std::string_view bytes);
  static std::string hex(const digest& d);
  static std::string hex_of(std::string_view bytes) { return hex(of(bytes)); }

 private:
  void block(const uint8_t* p);

  std::array<uint32_t, 8> state_{};
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t total_bytes_ = 0;
};

}  // namespace engine
