/*
 * Converts five gift records into one common gift event. Where the record is resolved through the
 * session, both users come from the data source or a placeholder and the anonymous giver is
 * renamed; where the notice itself names the users, new members are made from it and that rename
 * is not applied. Ids become decimal text in every case, isPrivate keeps its default of false, and
 * only the world gift gets a display time.
 */
#include "signalling/PresentGoodsItem.h"

#include <ctime>

#include "foundation/StruRecord.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CqsPackets.h"
#include "signalling/RoomEventUsers.h"

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasPresentGoodsID(
    const STRU_CL_CAS_PRESENT_GOODS_ID& record, const std::shared_ptr<PresentGoodsDataSource>& source) {
  auto item = std::make_shared<PresentGoodsItem>();
  // Held weakly, so a kept gift event does not prolong the session's life; the lookups below use
  // the strong pointer passed in, which is valid for the whole call.
  item->dataSource = source;
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  // Giver and receiver go through the same rule, so id 90000000 is renamed on either side, and the
  // source is told each time.
  item->srcUserItem = RoomEventUsers::userFor(source, record.srcUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  item->dstUserItem = RoomEventUsers::userFor(source, record.dstUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  return item;
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasPresentGoodsIDV4(
    const STRU_CL_CAS_PRESENT_GOODS_ID_V4& record) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  // The name reaches fromNotice still encoded as GB18030; it is decoded there, and the user id
  // takes its place when nothing usable comes out.
  item->srcUserItem = RoomEventUsers::fromNotice(record.srcUserId, StruRecord::TextOf(record.srcName),
                                                 static_cast<uint64_t>(record.srcAttributeWord));
  item->dstUserItem = RoomEventUsers::fromNotice(record.dstUserId, StruRecord::TextOf(record.dstName),
                                                 static_cast<uint64_t>(record.dstAttributeWord));
  return item;
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasPresentGoodsIDV5(
    const STRU_CL_CAS_PRESENT_GOODS_ID_V5& record) {
  // A V5 record is read entirely through its V4 fields, so a change to the V4 builder changes both
  // events.
  return initWithCasPresentGoodsIDV4(record);
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasDailyVotesGiftGoodsID(
    const STRU_SVR_ACS_PACKAGE_PRESENT_RS& record, const std::shared_ptr<PresentGoodsDataSource>& source) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->dataSource = source;
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  item->srcUserItem = RoomEventUsers::userFor(source, record.srcUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  item->dstUserItem = RoomEventUsers::userFor(source, record.dstUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  return item;
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCqsPresentGoodsID(
    const STRU_CL_CQS_PRESENT_GOODS_ID& record, const std::shared_ptr<PresentGoodsDataSource>& source) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->dataSource = source;
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  // The notice carries the giver's attribute word only.
  item->srcUserItem = RoomEventUsers::fromNotice(record.srcUserId, StruRecord::TextOf(record.srcName),
                                                 static_cast<uint64_t>(record.srcEquipState));
  item->dstUserItem = RoomEventUsers::fromNotice(record.dstUserId, StruRecord::TextOf(record.dstName), 0);
  // This sets the optional even when the time cannot be converted; it then holds an empty string
  // rather than no value.
  item->presentDateDesc = presentDateText(record.presentTime);
  return item;
}

// For example, 0 seconds on a device set to UTC gives "01.01 00:00:00". The year is left out, so
// equal texts may belong to different years.
std::string PresentGoodsItem::presentDateText(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r writes into the caller's own tm, so threads do not share a result buffer. It
  // returns null when the year does not fit, and the text is then empty.
  if (localtime_r(&t, &local) == nullptr) return std::string();
  char buf[32];
  // The result is 14 characters, well within the buffer, and n excludes the terminating zero, so
  // it is the exact string length.
  const size_t n = std::strftime(buf, sizeof(buf), "%m.%d %H:%M:%S", &local);
  return std::string(buf, n);
}
