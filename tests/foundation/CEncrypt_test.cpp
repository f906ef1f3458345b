/*
 * Verifies the AES cipher behind IEncrypt against published vectors and a Python oracle, then pins
 * its rules for lengths, refusals, re-keying and threads. A test takes a cipher from the factory,
 * keys it, and calls Encrypt or Decrypt. The length argument works both ways: it goes in as the
 * capacity of the output and comes back as the bytes written, so it has to be set again before a
 * further call. A partial last block is filled with zeros and the true length is not recorded, so
 * deciphering returns the fill as well.
 */
#include "foundation/CEncrypt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

using testsupport::fromHex;
using testsupport::toHex;

// Holds a cipher from the factory for the length of a test.
struct Cipher {
  Cipher() : p(CreateEncrypt()) {}
  // A failed ASSERT returns from the test early; releasing here frees the cipher on that path too.
  ~Cipher() { ReleasEncrypt(p); }
  IEncrypt* operator->() { return p; }
  IEncrypt* p;
};

std::string Hex(const std::vector<unsigned char>& v) { return toHex(v.data(), v.size()); }

// All but source are hex text. The key's length, 16, 24 or 32 bytes, selects the AES variant.
// Later tests pick entries 0 and 3 by index, so the order of the table matters.
struct Vector {
  const char* source;
  const char* key;
  const char* plain;
  const char* cipher;
};

// FIPS-197 appendix C and NIST SP 800-38A F.1.1/F.1.3/F.1.5 (ECB, four blocks).
const Vector kVectors[] = {
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS-197 C.2", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"SP 800-38A ECB-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17a"
     "d2b417be66c3710",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8"
     "223207104725dd4"},
    {"SP 800-38A ECB-AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17a"
     "d2b417be66c3710",
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72f"
     "b16691603c18e0e"},
    {"SP 800-38A ECB-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17a"
     "d2b417be66c3710",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff0"
     "67d8d8f9e24ecc7"},
};

TEST(CEncryptTest, PublishedVectorsBothWays) {
  for (const auto& v : kVectors) {
    Cipher c;
    const auto key = fromHex(v.key);
    const auto plain = fromHex(v.plain);
    ASSERT_TRUE(c->SetEncryptKey(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size())));
    std::vector<unsigned char> out(plain.size());
    unsigned short outLen = static_cast<unsigned short>(out.size());
    ASSERT_TRUE(c->Encrypt(1, reinterpret_cast<const char*>(plain.data()), static_cast<unsigned short>(plain.size()),
                           reinterpret_cast<char*>(out.data()), outLen));
    // The published texts are whole blocks of 16 or 64 bytes, so nothing is added.
    EXPECT_EQ(outLen, plain.size()) << v.source;
    EXPECT_EQ(Hex(out), v.cipher) << v.source;

    std::vector<unsigned char> back(out.size());
    // Set again because the previous call replaced the capacity with the length written.
    outLen = static_cast<unsigned short>(back.size());
    ASSERT_TRUE(c->Decrypt(1, reinterpret_cast<const char*>(out.data()), static_cast<unsigned short>(out.size()),
                           reinterpret_cast<char*>(back.data()), outLen));
    EXPECT_EQ(Hex(back), v.plain) << v.source;
  }
}

TEST(CEncryptTest, RandomBodiesMatchPythonZeroPaddedEcb) {
  // A fixed seed gives the same keys and bodies on each run, so a failure can be repeated.
  std::mt19937 rng(20261216);
  std::vector<std::vector<unsigned char>> keys, bodies;
  std::ostringstream request;
  const size_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 255, 256, 1000, 1947, 1948};
  for (size_t i = 0; i < 60; ++i) {
    // Key sizes cycle through 16, 24 and 32 bytes; i = 4 gives 16 + 8 * 1 = 24.
    const size_t keyLen = 16 + 8 * (i % 3);
    // The first thirteen bodies take the listed sizes around block edges; the others are random
    // from 0 to 1948 bytes.
    const size_t bodyLen = i < std::size(lengths) ? lengths[i] : rng() % 1949;
    std::vector<unsigned char> key(keyLen), body(bodyLen);
    for (auto& b : key) b = static_cast<unsigned char>(rng());
    for (auto& b : body) b = static_cast<unsigned char>(rng());
    request << Hex(key) << ' ' << Hex(body) << '\n';
    keys.push_back(key);
    bodies.push_back(body);
  }
  // One Python run answers all sixty requests, and its lines are read back in the order they were
  // sent.
  const auto result = testsupport::runPython("foundation/aes_oracle.py", {}, request.str());
  ASSERT_EQ(result.exitCode, 0);
  std::istringstream lines(result.out);
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string expected;
    ASSERT_TRUE(lines >> expected);
    Cipher c;
    ASSERT_TRUE(c->SetEncryptKey(reinterpret_cast<const char*>(keys[i].data()), static_cast<int>(keys[i].size())));
    std::vector<unsigned char> out(2048, 0xEE);
    unsigned short outLen = 2048;
    ASSERT_TRUE(c->Encrypt(1, reinterpret_cast<const char*>(bodies[i].data()),
                           static_cast<unsigned short>(bodies[i].size()), reinterpret_cast<char*>(out.data()), outLen));
    out.resize(outLen);
    // An empty result is compared as "-", because reading with >> would skip a blank line and
    // shift the later answers.
    EXPECT_EQ(out.empty() ? "-" : Hex(out), expected) << "body " << bodies[i].size() << " key " << keys[i].size();

    // Deciphering gives the body followed by its zero fill.
    std::vector<unsigned char> back(2048);
    unsigned short backLen = 2048;
    ASSERT_TRUE(c->Decrypt(1, reinterpret_cast<const char*>(out.data()), outLen, reinterpret_cast<char*>(back.data()),
                           backLen));
    ASSERT_EQ(backLen, outLen);
    std::vector<unsigned char> padded = bodies[i];
    // A body of 17 bytes comes back as 32, the last 15 of them zero, so the expected body is
    // extended the same way.
    padded.resize(outLen, 0);
    back.resize(backLen);
    EXPECT_EQ(back, padded);
  }
}

TEST(CEncryptTest, LengthsRoundUpOnlyForAPartialBlock) {
  Cipher c;
  ASSERT_TRUE(c->SetEncryptKey("0123456789abcdef", 16));
  struct Case {
    unsigned short inLen;
    unsigned short outLen;
  };
  // 1948 is 121 blocks and 12 bytes, which rounds up to 122 blocks or 1952 bytes. Zero and exact
  // multiples of 16 gain no extra block, unlike PKCS#7 padding.
  const Case cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {1948, 1952}};
  std::vector<char> in(2048, 'x');
  for (const auto& k : cases) {
    std::vector<char> out(2048, 0x55);
    unsigned short outLen = 2048;
    ASSERT_TRUE(c->Encrypt(0, in.data(), k.inLen, out.data(), outLen));
    EXPECT_EQ(outLen, k.outLen) << k.inLen;
    // This is the first byte after the rounded length; it must still hold the fill value.
    EXPECT_EQ(out[k.outLen], 0x55) << "wrote past the rounded length for " << k.inLen;
  }
}

TEST(CEncryptTest, DecryptReadsTheRoundedInput) {
  Cipher c;
  ASSERT_TRUE(c->SetEncryptKey("0123456789abcdef", 16));
  char plain[17];
  for (int i = 0; i < 17; ++i) plain[i] = static_cast<char>('a' + i);
  char cipher[32];
  unsigned short len = sizeof cipher;
  ASSERT_TRUE(c->Encrypt(1, plain, 17, cipher, len));
  ASSERT_EQ(len, 32);

  // An input length of 31 is rounded up to 32, so the cipher reads the byte at index 31 as well.
  // The caller's buffer must hold the rounded length, here the full 32 bytes.
  for (unsigned short inLen : {32, 31}) {
    char back[32];
    unsigned short backLen = sizeof back;
    ASSERT_TRUE(c->Decrypt(1, cipher, inLen, back, backLen));
    EXPECT_EQ(backLen, 32);
    EXPECT_EQ(std::string(back, 17), std::string(plain, 17));
    // Seventeen bytes were enciphered into two blocks, leaving 15 bytes of fill.
    EXPECT_EQ(std::string(back + 17, 15), std::string(15, '\0'));
  }
}

TEST(CEncryptTest, TypeByteIsIgnored) {
  Cipher c;
  ASSERT_TRUE(c->SetEncryptKey("0123456789abcdef0123456789abcdef", 32));
  char a[16], b[16];
  unsigned short la = 16, lb = 16;
  // Five bytes fill one block of 16, so the whole of each array is written and can be compared.
  ASSERT_TRUE(c->Encrypt(0, "hello", 5, a, la));
  ASSERT_TRUE(c->Encrypt(2, "hello", 5, b, lb));
  EXPECT_EQ(std::string(a, 16), std::string(b, 16));
}

TEST(CEncryptTest, RefusalsWriteNothing) {
  // Large enough for 17 bytes rounded up to two blocks.
  char in[32] = {};
  struct Case {
    const char* name;
    int keyLen;  // 0: never keyed
    unsigned short inLen;
    unsigned short capacity;
  };
  // In the last row 17 bytes round up to 32, one more than the capacity of 31. The check uses the
  // rounded length, not the 17 given.
  const Case cases[] = {
      {"unkeyed", 0, 16, 64},
      {"key of 15 bytes", 15, 16, 64},
      {"key of 33 bytes", 33, 16, 64},
      {"rounded length beyond capacity", 16, 17, 31},
  };
  for (const auto& k : cases) {
    Cipher c;
    if (k.keyLen > 0) {
      const std::string key(static_cast<size_t>(k.keyLen), 'k');
      // Of the lengths in this table only 16 is a valid AES key size.
      EXPECT_EQ(c->SetEncryptKey(key.data(), k.keyLen), k.keyLen == 16) << k.name;
    }
    for (bool encrypt : {true, false}) {
      char out[64];
      std::memset(out, 0x77, sizeof out);
      unsigned short outLen = k.capacity;
      const bool ok = encrypt ? c->Encrypt(1, in, k.inLen, out, outLen) : c->Decrypt(1, in, k.inLen, out, outLen);
      EXPECT_FALSE(ok) << k.name;
      // On refusal the length keeps the capacity passed in, so only the return value tells a
      // caller that nothing was produced.
      EXPECT_EQ(outLen, k.capacity) << k.name;
      EXPECT_EQ(out[0], 0x77) << k.name;
    }
  }
}

TEST(CEncryptTest, ARefusedKeyLeavesNoUsableKeyAndANewKeyReplacesTheOld) {
  Cipher c;
  ASSERT_TRUE(c->SetEncryptKey("0123456789abcdef", 16));
  // The refused key also discards the good one set before it; Encrypt then fails until a valid key
  // is set.
  EXPECT_FALSE(c->SetEncryptKey("short", 5));
  char out[16];
  // The refused Encrypt leaves this at 16, so the later successful call can use it as its
  // capacity.
  unsigned short outLen = 16;
  EXPECT_FALSE(c->Encrypt(1, "x", 1, out, outLen));

  const auto key = fromHex(kVectors[0].key);
  const auto plain = fromHex(kVectors[0].plain);
  // Keyed twice in a row, so the published result comes out only if nothing of the first key
  // remains.
  ASSERT_TRUE(c->SetEncryptKey("fedcba9876543210", 16));
  ASSERT_TRUE(c->SetEncryptKey(reinterpret_cast<const char*>(key.data()), 16));
  ASSERT_TRUE(c->Encrypt(1, reinterpret_cast<const char*>(plain.data()), 16, out, outLen));
  EXPECT_EQ(toHex(out, 16), kVectors[0].cipher);
}

// One keyed cipher serves several threads at once (the media transport
// enciphers on its send threads and deciphers on its receive thread).
TEST(CEncryptTest, ConcurrentUseOfOneKeyedCipher) {
  Cipher c;
  const auto key = fromHex(kVectors[3].key);
  const auto plain = fromHex(kVectors[3].plain);
  // The key is set before the threads start and stays unchanged while they run.
  ASSERT_TRUE(c->SetEncryptKey(reinterpret_cast<const char*>(key.data()), 16));
  std::atomic<int> wrong{0};
  auto work = [&](bool encrypt) {
    const auto in = fromHex(encrypt ? kVectors[3].plain : kVectors[3].cipher);
    const std::string expected = encrypt ? kVectors[3].cipher : kVectors[3].plain;
    for (int i = 0; i < 2000; ++i) {
      // Output and length belong to one iteration of one thread; the threads share just the cipher
      // and the atomic counter.
      char out[64];
      unsigned short len = sizeof out;
      const bool ok = encrypt ? c->Encrypt(1, reinterpret_cast<const char*>(in.data()), 64, out, len)
                              : c->Decrypt(1, reinterpret_cast<const char*>(in.data()), 64, out, len);
      if (!ok || toHex(out, len) != expected) ++wrong;
    }
  };
  std::vector<std::thread> threads;
  // Threads 0 and 2 encipher while 1 and 3 decipher, so both directions overlap on the same key.
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t % 2 == 0);
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(plain.size(), 64u);
}

TEST(CEncryptTest, ReleaseNullsThePointer) {
  IEncrypt* none = nullptr;
  // Releasing a null pointer is allowed and leaves it null.
  ReleasEncrypt(none);
  EXPECT_EQ(none, nullptr);
  IEncrypt* one = CreateEncrypt();
  ASSERT_NE(one, nullptr);
  ReleasEncrypt(one);
  EXPECT_EQ(one, nullptr);
}

}  // namespace
