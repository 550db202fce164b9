/*
 * Checks SHA-256 and HMAC-SHA-256 against known digests. Messages are hashed in one call and again
 * in chunks of many sizes, and both ways must agree. Digests are compared as hex text made by a
 * helper here, and the library's own hex output is held against the same values.
 */
#include "engine/storage/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The high half of the byte comes first and small bytes keep their zero: 0x0a gives "0a". A digest
// of 32 bytes becomes 64 characters.
std::string hex(const engine::sha256::digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

TEST(Sha256, PublishedVectorsAndPaddingEdges) {
  const struct {
    std::string message;
    const char* want;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // 55, 56 and 64 bytes: the length still fits the last block, just does not, and a whole block.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // If the first check passes and the second fails, the hash is right and the fault lies in
  // hex_of.
  for (const auto& c : cases) {
    EXPECT_EQ(hex(engine::sha256::of(c.message)), c.want) << c.message.size();
    EXPECT_EQ(engine::sha256::hex_of(c.message), c.want) << c.message.size() << ", the library's own hex";
  }
}

TEST(Sha256, IncrementalEqualsWhole) {
  std::string msg;
  // The step of 7 shares no factor with 256, so the bytes run through all 256 values before they
  // repeat.
  for (int i = 0; i < 1000; ++i) msg += static_cast<char>(i * 7 + 3);
  const auto whole = engine::sha256::of(msg);
  // Chunk sizes around the 64-byte block edge catch buffering mistakes.
  for (size_t chunk : {1u, 3u, 37u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
    engine::sha256 s;
    // substr cuts the last chunk to what is left: a chunk size of 999 feeds 999 bytes and then 1.
    for (size_t at = 0; at < msg.size(); at += chunk) s.update(std::string_view(msg).substr(at, chunk));
    EXPECT_EQ(s.finish(), whole) << "chunk " << chunk;
  }
}

// The second key has 131 bytes, more than the 64-byte block, and so takes the path where the key
// itself is hashed.
TEST(HmacSha256, PublishedVectors) {
  EXPECT_EQ(hex(engine::hmac_sha256("key", "The quick brown fox jumps over the lazy dog")),
            "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
  // A key longer than the block is hashed first.
  EXPECT_EQ(hex(engine::hmac_sha256(std::string(131, '\xaa'),
                                            "Test Using Larger Than Block-Size Key - Hash Key First")),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

}  // namespace
