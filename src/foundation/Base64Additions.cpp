/*
 * Converts between bytes and Base64 text by gathering 24 bits at a time, which are three bytes on
 * one side and four characters on the other.
 */
#include "foundation/Base64Additions.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64EncodedData(std::string_view data, bool wrapped) {
  std::string plain;
  plain.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t n = data.size() - i < 3 ? data.size() - i : 3;
    // Missing bytes count as zero bits. "Ma" gives 0x4D6100, whose sextets 19, 22 and 4 become
    // "TWE", and "=" fills the fourth place.
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (n > 1) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (n > 2) v |= static_cast<unsigned char>(data[i + 2]);
    plain += kAlphabet[(v >> 18) & 63];
    plain += kAlphabet[(v >> 12) & 63];
    plain += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    plain += n > 2 ? kAlphabet[v & 63] : '=';
  }
  if (!wrapped) return plain;
  std::string out;
  // 72 is a multiple of 4, so a break never splits a group; 100 characters become lines of 72 and
  // 28.
  for (size_t i = 0; i < plain.size(); i += 72) {
    if (i > 0) out += "\r\n";
    out.append(plain, i, 72);
  }
  return out;
}

std::string base64DecodedData(std::string_view text) {
  std::string out;
  unsigned v = 0;
  int have = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int value = ValueOf(c);
    if (value < 0) continue;
    v = (v << 6) | static_cast<unsigned>(value);
    if (++have == 4) {
      out += static_cast<char>((v >> 16) & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
      out += static_cast<char>(v & 0xFF);
      v = 0, have = 0;
    }
  }
  // A final group of 2 or 3 characters carries 1 or 2 bytes; 1 carries none.
  if (have == 2) {
    out += static_cast<char>((v >> 4) & 0xFF);
  } else if (have == 3) {
    // Three characters hold 18 bits, of which the lowest 2 are padding: "TWE" gives 0x13584, and
    // the shifts by 10 and 2 recover 0x4D and 0x61.
    out += static_cast<char>((v >> 10) & 0xFF);
    out += static_cast<char>((v >> 2) & 0xFF);
  }
  return out;
}
