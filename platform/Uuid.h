#pragma once

#include <string>
#include <string_view>

namespace platform {

// Random (version 4) UUIDs in canonical upper-case text.
class Uuid {
 public:
  Uuid() = delete;

  // A new random UUID, e.g. "1B4E28BA-2FA1-41D2-883F-0016D3CCA427": 36 characters,
  // version nibble 4, variant bits 10, from a cryptographic random source.
  static std::string generate();

  // True when `text` is a version-4 UUID in canonical upper-case text.
  static bool isCanonical(std::string_view text);
};

}  // namespace platform
