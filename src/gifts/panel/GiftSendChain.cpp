/*
 * Turns count and price texts into numbers and decides what a press of the send button leads to.
 * The caller gathers GiftSendFacts, decide() returns the first step that applies, and alertFor()
 * turns a refusal into its alert. Nothing here keeps state, so equal input gives equal results.
 */
#include "gifts/panel/GiftSendChain.h"

#include <charconv>

std::optional<GiftCounts::Button> GiftCounts::buttonWithTag(int tag) {
  for (const auto& b : kButtons) {
    if (b.tag == tag) return b;
  }
  // Tag 413, the typed count, also ends here, since it has no fixed count.
  return std::nullopt;
}

// Skips leading blanks and one sign, then reads digits up to the first other character: " +12x"
// gives 12, "-5" gives 0, and "20000" with a cap of 9999 gives 9999.
int32_t GiftCounts::typedCount(std::string_view text, int32_t cap) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  bool negative = false;
  if (start < text.size() && (text[start] == '-' || text[start] == '+')) {
    negative = text[start] == '-';
    ++start;
  }
  std::size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == start || negative) return 0;
  // Digits beyond what 64 bits hold are above any cap.
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
  (void)ptr;
  if (ec != std::errc() || value > static_cast<uint64_t>(cap)) return cap;
  return static_cast<int32_t>(value);
}

std::string GiftCounts::title(int64_t count) { return std::to_string(count) + "个"; }

int64_t GiftCounts::integerOf(const std::optional<std::string>& text) {
  int64_t value = 0;
  // std::from_chars skips no blanks and takes no plus sign: "12ab" gives 12, while " 12" and "+5"
  // leave the 0. A number too large for 64 bits also leaves value at 0.
  if (text) std::from_chars(text->data(), text->data() + text->size(), value);
  return value;
}

int64_t GiftCounts::totalPrice(const std::optional<std::string>& price, int64_t count) {
  return integerOf(price) * count;
}

GiftSendStep GiftSendChain::decide(const GiftSendFacts& f) {
  if (!f.loggedIn) return GiftSendStep::kAskLogin;
  if (!f.gift) return GiftSendStep::kNoGift;
  if (!f.hasReceiver) return f.oneTapTips ? GiftSendStep::kNoMicUser : GiftSendStep::kNoReceiver;
  if (f.count <= 0) return GiftSendStep::kBadCount;
  const auto& gift = *f.gift;
  const bool nobles = gift.gift_Cname == kNoblesCategory;
  // Must come before the general nobles check: a user with nobility 0 who picks this gift is told
  // of the earl's rank, not just that nobles may use it.
  if (nobles && f.nobility < kEarlNobility && gift.gift_Name == kEarlsGift) return GiftSendStep::kEarlsOnly;
  if (nobles && f.nobility == 0) return GiftSendStep::kNoblesOnly;
  // The package tab's title is the server's; its id marks package gifts whatever it is called.
  const bool package = gift.gift_Cname == kPackageCategory || gift.gift_Cid == GiftItem::kPackageCategoryId;
  // Asking for exactly what the package holds passes: 3 of 3 goes on, 4 of 3 is refused.
  if (package && f.count > f.packageCount) return GiftSendStep::kPackageShort;
  // A missing category id and an empty one count the same.
  const bool needsNobility = gift.gift_Cid.value_or("").empty();
  if ((needsNobility && f.nobility <= 0) || !f.senderPresent) return GiftSendStep::kNotPermitted;
  return package ? GiftSendStep::kSendPackage : GiftSendStep::kSendCatalogue;
}

std::optional<GiftSendAlert> GiftSendChain::alertFor(GiftSendStep step) {
  switch (step) {
    case GiftSendStep::kNoGift:
      return GiftSendAlert{"请先选择个礼物再发送啊亲", 1, 0, ""};
    case GiftSendStep::kNoMicUser:
      return GiftSendAlert{"当前麦上没有用户，无法发送礼物", 1, 0, ""};
    case GiftSendStep::kNoReceiver:
      return GiftSendAlert{"请先选择个接收用户啊亲", 1, 0, ""};
    case GiftSendStep::kBadCount:
      return GiftSendAlert{"请先搞个正常的礼物数量啊亲", 1, 0, ""};
    case GiftSendStep::kEarlsOnly:
      return GiftSendAlert{"稀有礼物，仅供伯爵及伯爵以上贵族级别使用", 0, kNobilityAlertTag, "了解详情"};
    case GiftSendStep::kNoblesOnly:
      return GiftSendAlert{"稀有礼物，仅供贵族使用", 0, kNobilityAlertTag, "了解详情"};
    case GiftSendStep::kPackageShort:
      return GiftSendAlert{"您包裹里的【女神选票】不足！", 0, kPackageAlertTag, "确定"};
    case GiftSendStep::kNotPermitted:
      return GiftSendAlert{"您购买此商品的权限不够", 1, 0, ""};
    // These steps are no refusals: the caller acts on them itself, so they carry no text.
    case GiftSendStep::kAskLogin:
    case GiftSendStep::kSendPackage:
    case GiftSendStep::kSendCatalogue:
      return std::nullopt;
  }
  return std::nullopt;
}
