// SHA-256 and HMAC-SHA-256, for the integrity check of the protected key-value store.
// Owns: the digest only. Written for a few small files per run, so it favours plain code over speed.
// Its own namespace: the pack service keeps an engine::sha256 of its own.
// Not a secret: the store's key is built into the program, so the check stops edits and damage, not a
// determined forger.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::crypto {

using sha256_digest = std::array<uint8_t, 32>;

class sha256 {
 public:
  sha256();
  void update(std::string_view bytes);
  sha256_digest finish();  // once; the object is spent afterwards

 private:
  void block(const uint8_t* p);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buf_{};
  size_t buf_len_ = 0;
  uint64_t total_ = 0;
};

sha256_digest sha256_of(std::string_view bytes);
sha256_digest hmac_sha256(std::string_view key, std::string_view message);

}  // namespace engine::crypto
