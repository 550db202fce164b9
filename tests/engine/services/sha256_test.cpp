// SHA-256 against the published test vectors, and chunked input against one-shot input.
#include "engine/storage/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Sha256, KnownVectors) {
  struct row {
    std::string input;
    const char* hex;
  };
  const row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block, padding spills into a second one.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const row& r : rows) EXPECT_EQ(engine::sha256::hex_of(r.input), r.hex) << r.input.size() << " bytes";
}

TEST(Sha256, ChunkedInputGivesTheSameDigest) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7 + 3);
  const auto whole = engine::sha256::of(data);
  // Chunk sizes around the 64-byte block edge catch buffering mistakes.
  for (size_t chunk : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
    engine::sha256 h;
    for (size_t at = 0; at < data.size(); at += chunk) h.update(std::string_view(data).substr(at, chunk));
    EXPECT_EQ(h.finish(), whole) << "chunk " << chunk;
  }
}

}  // namespace
