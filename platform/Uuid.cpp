/*
 * Builds a UUID from 16 random bytes and checks text against the same form, so what generate()
 * returns passes isCanonical().
 */
#include "platform/Uuid.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <random>

namespace platform {
namespace {

constexpr bool isDashAt(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::string Uuid::generate() {
  std::array<uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device device;  // the kernel's source, should OpenSSL's fail
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
  }
  // The low nibble stays random: 0xA7 becomes 0x47.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, which puts them at the text offsets isDashAt() names:
    // 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0x0F]);
  }
  return text;
}

bool Uuid::isCanonical(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isDashAt(i)) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  // Offsets 14 and 19 hold the high digits of bytes 6 and 8; variant bits 10 leave just 8, 9, A or
  // B there.
  return text[14] == '4' && (text[19] == '8' || text[19] == '9' || text[19] == 'A' || text[19] == 'B');
}

}  // namespace platform
