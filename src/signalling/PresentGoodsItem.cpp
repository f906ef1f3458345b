#include "signalling/PresentGoodsItem.h"

#include <ctime>

#include "foundation/StruRecord.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CqsPackets.h"
#include "signalling/RoomEventUsers.h"

std::shared_ptr<UserItem> PresentGoodsDataSource::getUserItemWithUserId(const std::string&, PresentGoodsItem&) {
  return nullptr;
}

std::shared_ptr<UserItem> PresentGoodsItem::userFor(int64_t id) {
  const std::string text = std::to_string(id);
  std::shared_ptr<UserItem> user;
  const auto source = dataSource.lock();
  if (source) user = source->getUserItemWithUserId(text, *this);
  if (!user) user = RoomEventUsers::placeholder(text);
  // The rename reaches the source's own member through the source, which decides how.
  if (RoomEventUsers::applyAnonymousRule(*user) && source) source->userItemRenamed(*user, *this);
  return user;
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasPresentGoodsID(
    const STRU_CL_CAS_PRESENT_GOODS_ID& record, const std::shared_ptr<PresentGoodsDataSource>& source) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->dataSource = source;
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  item->srcUserItem = item->userFor(record.srcUserId);
  item->dstUserItem = item->userFor(record.dstUserId);
  return item;
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasPresentGoodsIDV4(
    const STRU_CL_CAS_PRESENT_GOODS_ID_V4& record) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  item->srcUserItem = RoomEventUsers::fromNotice(record.srcUserId, StruRecord::TextOf(record.srcName),
                                                 static_cast<uint64_t>(record.srcAttributeWord));
  item->dstUserItem = RoomEventUsers::fromNotice(record.dstUserId, StruRecord::TextOf(record.dstName),
                                                 static_cast<uint64_t>(record.dstAttributeWord));
  return item;
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasPresentGoodsIDV5(
    const STRU_CL_CAS_PRESENT_GOODS_ID_V5& record) {
  return initWithCasPresentGoodsIDV4(record);
}

std::shared_ptr<PresentGoodsItem> PresentGoodsItem::initWithCasDailyVotesGiftGoodsID(
    const STRU_SVR_ACS_PACKAGE_PRESENT_RS& record, const std::shared_ptr<PresentGoodsDataSource>& source) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->dataSource = source;
  item->goodId = std::to_string(record.giftId);
  item->baseGoodId = std::to_string(record.baseGiftId);
  item->goodNumber = record.number;
  item->srcUserItem = item->userFor(record.srcUserId);
  item->dstUserItem = item->userFor(record.dstUserId);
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
  item->presentDateDesc = presentDateText(record.presentTime);
  return item;
}

std::string PresentGoodsItem::presentDateText(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::string();
  char buf[32];
  const size_t n = std::strftime(buf, sizeof(buf), "%m.%d %H:%M:%S", &local);
  return std::string(buf, n);
}
