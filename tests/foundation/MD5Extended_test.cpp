/*
 * Compares MD5 digests, written as lower-case hex, with known values for single texts, raw bytes
 * and lists of texts. The text and pointer-with-length forms must agree.
 */
#include "foundation/MD5Extended.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MD5ExtendedTest, Rfc1321Suite) {
  struct Case {
    const char* text;
    const char* digest;
  };
  // The lengths matter: 62 bytes leave no room for the padding and length in one 64-byte block,
  // and 80 bytes need a second block for the data itself.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(md5Hash(std::string(c.text)), c.digest) << c.text;
    const std::string bytes(c.text);
    EXPECT_EQ(md5Hash(bytes.data(), bytes.size()), c.digest) << c.text;
  }
}

TEST(MD5ExtendedTest, TextIsHashedAsItsUtf8Bytes) {
  // "中" is E4 B8 AD in UTF-8; the digest is that of the three bytes.
  const unsigned char bytes[] = {0xE4, 0xB8, 0xAD};
  EXPECT_EQ(md5Hash("中"), md5Hash(bytes, sizeof bytes));
  EXPECT_EQ(md5Hash("中"), "aed1dfbc31703955e64806b799b67645");  // hashlib.md5("中".encode())
}

TEST(MD5ExtendedTest, ListsAreHashedInOrder) {
  // The parts are joined without a separator, so this equals the digest of "message digest" above.
  // An empty list hashes as empty input, whereas an absent list gives a fixed error text, which a
  // caller must not take for a digest.
  EXPECT_EQ(generatingMD5(std::vector<std::string>{"message ", "digest"}), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(generatingMD5(std::vector<std::string>{}), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(generatingMD5(std::nullopt), "ERROR GETTING MD5");
}

}  // namespace
