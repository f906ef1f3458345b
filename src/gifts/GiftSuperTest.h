#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataservice/GiftItem.h"

// The one test of a super gift, used by the catalogue's query, the resource downloads and the
// room alike: gift_isSuper must be a whole decimal number above 0 ("1", "2", "10"); "0", "",
// "-1", "a", "1a" or anything longer than nine digits make an ordinary gift. The number is part
// of the resource folder's name, so a gift whose base goods id is not decimal is never super
// either (its id would name the folder and the files).

// The number of a super gift, or nothing for an ordinary one.
[[nodiscard]] std::optional<int64_t> superGiftNumberOf(std::string_view isSuper);
// Whether `text` is 1 to 18 decimal digits.
[[nodiscard]] bool isDecimalGiftId(std::string_view text);
// Both tests on a record.
[[nodiscard]] bool isSuperGift(const GiftItem& gift);
