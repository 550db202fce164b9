// SHA-256 (FIPS 180-4) and HMAC-SHA-256, small and dependency-free: the one digest of the project. The store's
// integrity check, the pack service's file checks and the asset generator's pack index all use it.
// Owns: the digest, incremental or in one call, its lower-case hex form, the HMAC. Not here: any file I/O.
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

// HMAC-SHA-256 (RFC 2104) of message under key.
sha256::digest hmac_sha256(std::string_view key, std::string_view message);

}  // namespace engine
