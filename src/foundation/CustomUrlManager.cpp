/*
 * Takes a link apart in nested splits: "://" first, then "::", then ";" and ":" for the
 * parameters. The pieces are views into the caller's text, and only what is kept gets copied into
 * the item. Later steps rely on the piece counts checked before them.
 */
#include "foundation/CustomUrlManager.h"

#include <vector>

#include "foundation/StringAdditions.h"

namespace {

constexpr char kKuvKuv[] = "kuvkuv";

// Splits at every occurrence of sep, keeping empty pieces: "a::" gives
// {"a", ""}, and "" gives {""}.
std::vector<std::string_view> Components(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}

}  // namespace

std::optional<CustomUrlItem> CustomUrlManager::seperateUrlWithUrl(std::string_view url) {
  CustomUrlItem item;
  const auto schemeParts = Components(url, "://");
  if (schemeParts.size() < 2) return std::nullopt;
  if (schemeParts[0] != kKuvKuv) return item;
  item.protocalName = std::string(schemeParts[0]);

  const auto parts = Components(schemeParts[1], "::");
  if (parts.size() < 3) return item;
  if (parts[0] != kKuvKuv) return std::nullopt;
  item.appName = std::string(parts[0]);
  item.action = std::string(parts[1]);

  for (std::string_view element : Components(parts[2], ";")) {
    const auto pair = Components(element, ":");
    // A trailing ";" yields an empty element, which ends the loop here. "1:55;x;4:7" keeps only
    // key 1.
    if (pair.size() < 2) break;
    // Only the piece up to the next ":" is the value, so a colon within a value has to arrive as
    // %3A.
    auto value = stringByRemovingPercentEncoding(pair[1]);
    if (!value) continue;
    // A repeated key keeps its last value.
    item.customUrlDict.insert_or_assign(std::string(pair[0]), std::move(*value));
  }
  return item;
}

bool CustomUrlManager::isValidAction(std::string_view action, const CustomUrlItem* item) {
  // An unset appName compares unequal to any text, so a scheme-only item gives false without a
  // test of its own.
  return item != nullptr && item->appName == kKuvKuv && item->action && *item->action == action;
}
