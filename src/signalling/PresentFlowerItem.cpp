/*
 * Builds flower events from four kinds of ask-action record. One kind names its members by id only
 * and needs the session to resolve them; the others carry full user records, so those items are
 * built without a session and their dataSource stays empty.
 */
#include "signalling/PresentFlowerItem.h"

#include "signalling/CasGiftMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/RoomEventUsers.h"

std::shared_ptr<PresentFlowerItem> PresentFlowerItem::initWithCasAskActionRQ(
    const STRU_CL_CAS_ASK_ACTION_RQ& record, const std::shared_ptr<PresentFlowerItemDataSource>& source) {
  auto item = std::make_shared<PresentFlowerItem>();
  item->dataSource = source;
  // kKept leaves the anonymous giver under whatever name the source or the placeholder gives it,
  // and no rename is reported to the source.
  item->srcUserItem = RoomEventUsers::userFor(source, record.srcUserId, RoomEventUsers::AnonymousGiver::kKept);
  item->dstUserItem = RoomEventUsers::userFor(source, record.targetUserId, RoomEventUsers::AnonymousGiver::kKept);
  item->flowerNumber = record.parameter;
  return item;
}

std::shared_ptr<PresentFlowerItem> PresentFlowerItem::initWithCasAskActionRQV2(
    const STRU_CL_CAS_ASK_ACTION_RQ_V2& record) {
  auto item = std::make_shared<PresentFlowerItem>();
  item->srcUserItem = UserItem::initWithUserInfoStru(record.srcUserInfo);
  item->dstUserItem = UserItem::initWithUserInfoStru(record.targetUserInfo);
  item->flowerNumber = record.parameter;
  return item;
}

std::shared_ptr<PresentFlowerItem> PresentFlowerItem::initWithCasAskActionRQV3(
    const STRU_CL_CAS_ASK_ACTION_RQ_V3& record) {
  return initWithCasAskActionRQV2(record);
}

std::shared_ptr<PresentFlowerItem> PresentFlowerItem::initWithCasAskActionRSV3(
    const STRU_CL_CAS_ASK_ACTION_RS_V2& record) {
  auto item = std::make_shared<PresentFlowerItem>();
  item->srcUserItem = UserItem::initWithUserInfoStru(record.srcUserInfo);
  item->dstUserItem = UserItem::initWithUserInfoStru(record.targetUserInfo);
  // The cast to 32 unsigned bits comes before the widening to int64_t, so flowerNumber cannot turn
  // negative here: a value of -1 would read as 4294967295.
  item->flowerNumber = static_cast<uint32_t>(record.value);
  return item;
}
