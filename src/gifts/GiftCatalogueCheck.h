#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataservice/GiftItem.h"

// Whether a gift catalogue may be stored (or, read back from the store, kept): every text is
// UTF-8 without NUL or other control characters and of a sane length, every gift has a base
// goods id and appears once in its category, and the catalogue holds no more gifts than a gift
// panel could ever page through. A reply is checked whole before anything of it is stored, so
// one bad gift keeps the whole reply out.
//
// Pure functions; any thread.

// A catalogue holds some dozens of gifts on pages of eight.
inline constexpr size_t kMaxCatalogueGifts = 1000;
// A name, a description or an icon address; a time stamp or an address half.
inline constexpr size_t kMaxCatalogueTextBytes = 2048;

// Why `text` may not be stored ("holds a control character", ...), or nothing.
[[nodiscard]] std::optional<std::string> giftTextFault(std::string_view text);
// Why `gifts` may not be stored (naming the gift and the field), or nothing.
[[nodiscard]] std::optional<std::string> giftCatalogueFault(const std::vector<GiftItem>& gifts);
