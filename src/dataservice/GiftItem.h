#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One gift of the catalogue or of the user's package. A plain record: a text a
// gift does not carry is absent (std::nullopt), which differs from empty; for
// example an empty gift_isSuper is an ordinary gift.
struct GiftItem {
  static constexpr const char* kPackageCategoryId = "99999";

  std::optional<std::string> gift_Cid;         // category id; "99999" for a package gift
  std::optional<std::string> gift_Cname;       // category name (tab title)
  std::optional<std::string> gift_Desc;        // description
  std::optional<std::string> gift_baseGoodId;  // the gift id of the room protocol
  std::optional<std::string> gift_goodId;      // goods id sent with a present request
  std::optional<std::string> gift_Name;
  std::optional<std::string> gift_Pack;
  std::optional<std::string> gift_Price;  // coins per gift, decimal
  std::optional<std::string> gift_Unit;   // measure word shown after a count
  std::optional<std::string> gift_Icon;   // icon URL
  std::optional<std::string> gift_isSuper;
  int64_t gift_Num = 0;          // count held in the package
  bool gift_InLiveRoom = false;  // a package gift offered in the live room
  std::optional<std::string> gift_EndTime;
  std::optional<std::string> gift_Toast;

  virtual ~GiftItem() = default;

  // "cid,cname,desc,baseGoodId,goodId,isSuper,icon" for traces; an absent
  // field prints as "(null)".
  std::string description() const;
};
