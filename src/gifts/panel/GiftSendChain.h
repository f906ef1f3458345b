#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataservice/GiftItem.h"

// The counts the panel offers: the count sheet's buttons (tags 401 to 412 with their counts and
// picture sets; 413 is the typed count) and the typed count's reading. Pure rules.
struct GiftCounts {
  struct Button {
    int tag;
    int32_t count;
    int32_t imageSet;
  };
  static constexpr int kFirstTag = 401;
  static constexpr int kTypedTag = 413;
  // The typed count's cap unless the panel is given another.
  static constexpr int32_t kDefaultMaxTypedCount = 9999;
  static constexpr std::array<Button, 12> kButtons{{{401, 1, 1},
                                                    {402, 5, 1},
                                                    {403, 10, 1},
                                                    {404, 33, 99},
                                                    {405, 66, 99},
                                                    {406, 99, 99},
                                                    {407, 188, 188},
                                                    {408, 521, 521},
                                                    {409, 999, 999},
                                                    {410, 1314, 1314},
                                                    {411, 6666, 6666},
                                                    {412, 9999, 9999}}};

  [[nodiscard]] static std::optional<Button> buttonWithTag(int tag);
  // The leading integer of the text: none, or a negative value, reads 0; above `cap` reads `cap`.
  [[nodiscard]] static int32_t typedCount(std::string_view text, int32_t cap);
  // The count button's title, "<n>个".
  [[nodiscard]] static std::string title(int64_t count);
  // The leading integer of a decimal text (a gift's ids, a count); 0 for none or no number.
  [[nodiscard]] static int64_t integerOf(const std::optional<std::string>& text);
  // The total of `count` gifts at the price text's integer value, in 64 bits.
  [[nodiscard]] static int64_t totalPrice(const std::optional<std::string>& price, int64_t count);
};

// The send button's chain of checks, in order; the first that fails decides. Pure rules.
enum class GiftSendStep : int32_t {
  kAskLogin,       // a guest: the room's login prompt
  kNoGift,         // "请先选择个礼物再发送啊亲"
  kNoMicUser,      // a one-tap send with nobody on the microphone
  kNoReceiver,     // "请先选择个接收用户啊亲"
  kBadCount,       // a count of 0 or below
  kEarlsOnly,      // "LV钱包" of the nobles' category below nobility 3
  kNoblesOnly,     // the nobles' category with no nobility
  kPackageShort,   // more package gifts than the live-room package holds
  kNotPermitted,   // not in the room's user list, or a gift without category id and no nobility
  kSendPackage,    // goes to the package holder
  kSendCatalogue,  // goes to the room
};

struct GiftSendFacts {
  bool loggedIn = false;
  std::optional<GiftItem> gift;
  bool hasReceiver = false;
  // The send came from the one-tap button (its no-receiver text differs).
  bool oneTapTips = false;
  int64_t count = 0;
  // The current user's nobility (0 without a current user) and whether they are in the room's
  // user list.
  int32_t nobility = 0;
  bool senderPresent = false;
  // What the package holds for the live room (package gifts: category "包裹", or id "99999").
  int64_t packageCount = 0;
};

struct GiftSendAlert {
  std::string text;
  // 1: one button "确定"; 0: "取消" and the right button.
  int32_t type = 1;
  int tag = 0;
  std::string rightButton;
  friend bool operator==(const GiftSendAlert&, const GiftSendAlert&) = default;
};

struct GiftSendChain {
  static constexpr char kNoblesCategory[] = "贵族专用";
  static constexpr char kPackageCategory[] = "包裹";
  static constexpr char kEarlsGift[] = "LV钱包";
  static constexpr int32_t kEarlNobility = 3;
  static constexpr int kNobilityAlertTag = 10001;
  static constexpr int kPackageAlertTag = 10002;

  [[nodiscard]] static GiftSendStep decide(const GiftSendFacts& facts);
  // The refusal's alert; none for the login prompt and the two sends.
  [[nodiscard]] static std::optional<GiftSendAlert> alertFor(GiftSendStep step);
};
