#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/GiftItem.h"
#include "dataservice/RoomBaseItem.h"
#include "dataservice/UserItem.h"
#include "signalling/RoomUserSource.h"

struct STRU_CL_CAS_PRESENT_GOODS_ID;
struct STRU_CL_CAS_PRESENT_GOODS_ID_V4;
struct STRU_CL_CAS_PRESENT_GOODS_ID_V5;
struct STRU_SVR_ACS_PACKAGE_PRESENT_RS;
struct STRU_CL_CQS_PRESENT_GOODS_ID;
class PresentGoodsItem;

// The session's answer to "who is this user id" (RoomUserSource.h).
using PresentGoodsDataSource = RoomUserSource;

// A gift event: a room gift, the answer to a package gift, or a world gift of
// the room-query server (which also carries its display time).
class PresentGoodsItem : public RoomBaseItem {
 public:
  std::shared_ptr<UserItem> srcUserItem;
  std::shared_ptr<UserItem> dstUserItem;
  std::string goodId;      // decimal
  std::string baseGoodId;  // decimal
  int32_t goodNumber = 0;
  bool isPrivate = false;
  std::weak_ptr<PresentGoodsDataSource> dataSource;  // not owned
  std::optional<std::string> presentDateDesc;        // world gifts only

  // 1047: ids as unsigned decimals; users through the data source, the
  // anonymous giver renamed.
  static std::shared_ptr<PresentGoodsItem> initWithCasPresentGoodsID(
      const STRU_CL_CAS_PRESENT_GOODS_ID& record, const std::shared_ptr<PresentGoodsDataSource>& source);
  // 1174 and 1185: users made from the notice's names and attribute words.
  static std::shared_ptr<PresentGoodsItem> initWithCasPresentGoodsIDV4(const STRU_CL_CAS_PRESENT_GOODS_ID_V4& record);
  static std::shared_ptr<PresentGoodsItem> initWithCasPresentGoodsIDV5(const STRU_CL_CAS_PRESENT_GOODS_ID_V5& record);
  // 20001, the package-gift answer: 64-bit gift id; users through the data source.
  static std::shared_ptr<PresentGoodsItem> initWithCasDailyVotesGiftGoodsID(
      const STRU_SVR_ACS_PACKAGE_PRESENT_RS& record, const std::shared_ptr<PresentGoodsDataSource>& source);
  // 4010, a world gift: users from the notice, and its time for display.
  static std::shared_ptr<PresentGoodsItem> initWithCqsPresentGoodsID(
      const STRU_CL_CQS_PRESENT_GOODS_ID& record, const std::shared_ptr<PresentGoodsDataSource>& source);

  // "MM.dd HH:mm:ss" of a time in seconds since 1970, in the device's time zone.
  static std::string presentDateText(int64_t seconds);
};

// A world gift as a catalogue gift with its giver and receiver; nothing in the
// client builds one (the world gift travels as a PresentGoodsItem).
class GiftItemPresentExtend : public GiftItem {
 public:
  std::shared_ptr<UserItem> srcUserItem;
  std::shared_ptr<UserItem> dstUserItem;
  std::weak_ptr<PresentGoodsDataSource> dataSource;  // not owned
};
