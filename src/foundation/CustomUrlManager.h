#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/CustomUrlItem.h"

// Parses in-app links of the form
//
//   kuvkuv://kuvkuv::<action>::<key>:<value>;<key>:<value>...
//
// Separators are literal and split at every occurrence; comparisons are exact.
// Stateless; callable from any thread.
class CustomUrlManager {
 public:
  // Nothing for a text without "://" or a link whose application word is not
  // "kuvkuv"; an empty item for another scheme; an item with only the scheme
  // for fewer than two "::"; otherwise scheme, application word, action and
  // the parameters up to the first element without ":". A value whose escapes
  // do not decode to UTF-8 text is left out; the other pairs stay.
  static std::optional<CustomUrlItem> seperateUrlWithUrl(std::string_view url);

  // True when the item exists, its application word is "kuvkuv" and its
  // action is exactly `action`.
  static bool isValidAction(std::string_view action, const CustomUrlItem* item);
  static bool isValidAction(std::string_view action, const std::optional<CustomUrlItem>& item) {
    return isValidAction(action, item ? &*item : nullptr);
  }
};
