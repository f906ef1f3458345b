/*
 * Computes MD5 digests and writes them as hex text; the text, buffer and list forms all end in
 * md5Digest.
 */
#include "foundation/MD5Extended.h"

#include <openssl/evp.h>

std::array<unsigned char, 16> md5Digest(const void* data, size_t size) {
  std::array<unsigned char, 16> digest{};
  unsigned int len = 0;
  static const unsigned char kEmpty = 0;  // EVP wants a valid pointer even for no bytes
  EVP_Digest(size > 0 ? data : &kEmpty, size, digest.data(), &len, EVP_md5(), nullptr);
  return digest;
}

std::string md5Hash(const void* data, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  const auto digest = md5Digest(data, size);
  std::string text(32, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    // The high four bits come first, so byte 0xA7 at index 0 becomes "a7" in positions 0 and 1.
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string md5Hash(std::string_view text) { return md5Hash(text.data(), text.size()); }

std::string generatingMD5(const std::optional<std::vector<std::string>>& texts) {
  if (!texts) return "ERROR GETTING MD5";
  std::string all;
  // No separator is added, so {"ab", "c"} and {"a", "bc"} give the same digest.
  for (const auto& t : *texts) all += t;
  return md5Hash(all);
}
