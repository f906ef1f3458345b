#pragma once

#include <optional>
#include <string>

#include "dataservice/GiftItem.h"

// The gift the one-tap button sends again: a copy of the gift record and the number sent.
struct NimbleGiftItem {
  std::optional<std::string> gift_Cid;
  std::optional<std::string> gift_Cname;
  std::optional<std::string> gift_Desc;
  std::optional<std::string> gift_baseGoodId;
  std::optional<std::string> gift_goodId;
  std::optional<std::string> gift_Name;
  std::optional<std::string> gift_Pack;
  std::optional<std::string> gift_Price;
  std::optional<std::string> gift_Unit;
  std::optional<std::string> gift_Icon;
  std::optional<std::string> gift_isSuper;
  std::string gift_Num = "0";  // the record's count as decimal text
  bool gift_InLiveRoom = false;
  std::optional<std::string> gift_EndTime;
  std::optional<std::string> gift_Toast;
  std::optional<std::string> send_Num;  // decimal text

  NimbleGiftItem() = default;
  // From the sent gift record ("item") and the number sent ("send_Num").
  NimbleGiftItem(const GiftItem& item, const std::string& sendNum);
  static NimbleGiftItem getNimbleGiftItemWithDict(const GiftItem& item, const std::string& sendNum) {
    return NimbleGiftItem(item, sendNum);
  }
};
