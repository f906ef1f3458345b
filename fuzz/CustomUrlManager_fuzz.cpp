// Parses arbitrary text as an in-app link. The parser must not crash, and what
// it answers must keep its promises: an action only with the "kuvkuv"
// application word, and parameter values that are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/CustomUrlManager.h"

namespace {

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto item = CustomUrlManager::seperateUrlWithUrl(text);
  if (!item) return 0;
  if (item->action && item->appName != "kuvkuv") abort();
  if (item->appName && item->protocalName != "kuvkuv") abort();
  if (!item->action && !item->customUrlDict.empty()) abort();
  for (const auto& [key, value] : item->customUrlDict) {
    if (!IsUtf8(value)) abort();
    if (key.find(';') != std::string::npos || key.find(':') != std::string::npos) abort();
  }
  if (item->action) CustomUrlManager::isValidAction(*item->action, item);
  return 0;
}
