/*
 * Checks a catalogue gift by gift and stops at the first fault, answered as text for a message.
 * giftTextFault gives a phrase without a subject, so that giftCatalogueFault can put the gift,
 * counted from 1, and the field in front: "gift 3: the name holds a NUL".
 */
#include "gifts/GiftCatalogueCheck.h"

#include <set>
#include <utility>

#include "foundation/Utf8.h"

std::optional<std::string> giftTextFault(std::string_view text) {
  if (text.size() > kMaxCatalogueTextBytes)
    return "is longer than " + std::to_string(kMaxCatalogueTextBytes) + " bytes";
  // Bytes from 0x80 up belong to longer characters and pass here; utf8::isValid judges them below.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::string(byte == 0 ? "holds a NUL" : "holds a control character");
  }
  if (!utf8::isValid(text)) return std::string("is not UTF-8");
  return std::nullopt;
}

std::optional<std::string> giftCatalogueFault(const std::vector<GiftItem>& gifts) {
  if (gifts.size() > kMaxCatalogueGifts) {
    return std::to_string(gifts.size()) + " gifts, more than " + std::to_string(kMaxCatalogueGifts);
  }
  std::set<std::pair<std::string, std::string>> seen;
  for (size_t i = 0; i < gifts.size(); ++i) {
    const GiftItem& gift = gifts[i];
    const std::string which = "gift " + std::to_string(i + 1);
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"category id", &gift.gift_Cid},     {"category name", &gift.gift_Cname},
        {"description", &gift.gift_Desc},    {"base goods id", &gift.gift_baseGoodId},
        {"goods id", &gift.gift_goodId},     {"name", &gift.gift_Name},
        {"pack", &gift.gift_Pack},           {"price", &gift.gift_Price},
        {"unit", &gift.gift_Unit},           {"icon", &gift.gift_Icon},
        {"super number", &gift.gift_isSuper}};
    for (const auto& [field, value] : fields) {
      // A missing field is no fault in itself; only the base goods id is required, further down.
      if (!*value) continue;
      if (auto fault = giftTextFault(**value)) return which + ": the " + field + " " + *fault;
    }
    const std::string id = gift.gift_baseGoodId.value_or("");
    if (id.empty()) return which + " has no base goods id";
    // The key is category and id together: id 7 may stand in categories A and B, but not twice in
    // A. A missing category counts as an empty one.
    if (!seen.emplace(gift.gift_Cid.value_or(""), id).second) {
      std::string fault = which;
      fault += ": gift ";
      fault += id;
      fault += " appears twice in its category";
      return fault;
    }
  }
  return std::nullopt;
}
