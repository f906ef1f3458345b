#include "signalling/SendMessageItem.h"

#include <cstring>
#include <string_view>

#include "foundation/StruRecord.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/RoomEventUsers.h"

std::shared_ptr<UserItem> SendMessageItemDataSource::getUserItemWithUserId(const std::string&, SendMessageItem&) {
  return nullptr;
}

std::shared_ptr<UserItem> SendMessageItem::userFor(int64_t id) {
  const std::string text = std::to_string(id);
  std::shared_ptr<UserItem> user;
  const auto source = dataSource.lock();
  if (source) user = source->getUserItemWithUserId(text, *this);
  if (!user) user = RoomEventUsers::placeholder(text);
  // The rename reaches the source's own member through the source, which decides how.
  if (RoomEventUsers::applyAnonymousRule(*user) && source) source->userItemRenamed(*user, *this);
  return user;
}

std::shared_ptr<SendMessageItem> SendMessageItem::initWithCasMsgDataIDStru(
    const STRU_CL_CAS_MESSAGE_DATA_ID& record, const std::shared_ptr<SendMessageItemDataSource>& source) {
  auto item = std::make_shared<SendMessageItem>();
  item->dataSource = source;
  item->srcUserItem = item->userFor(record.srcUserId);
  item->dstUserItem = item->userFor(record.dstUserId);
  item->setMessageInfoWithCasMsgStruV1(record);
  return item;
}

std::shared_ptr<SendMessageItem> SendMessageItem::initWithCasMsgDataIDStruV2(
    const STRU_CL_CAS_MESSAGE_DATA_ID_V2& record) {
  auto item = std::make_shared<SendMessageItem>();
  item->srcUserItem = UserItem::initWithUserInfoStru(record.srcUserInfo);
  item->dstUserItem = UserItem::initWithUserInfoStru(record.dstUserInfo);
  item->setMessageInfoWithCasMsgStruV1(record);
  return item;
}

std::shared_ptr<SendMessageItem> SendMessageItem::initWithAskActionRsStru(
    const STRU_CL_CAS_ASK_ACTION_RS& record, const std::shared_ptr<SendMessageItemDataSource>& source) {
  auto item = std::make_shared<SendMessageItem>();
  item->dataSource = source;
  item->srcUserItem = item->userFor(record.srcUserId);
  item->dstUserItem = item->userFor(record.targetUserId);
  item->isPrivate = true;
  item->message = RoomEventUsers::decode(StruRecord::TextOf(record.message));
  return item;
}

void SendMessageItem::setMessageInfoWithCasMsgStruV1(const STRU_CL_CAS_MESSAGE_DATA_ID& record) {
  isPrivate = record.isPrivate != 0;
  // Split a copy: the record is the caller's, and only its content is read.
  auto copy = std::make_unique<STRU_CL_CAS_MESSAGE_DATA_ID>();
  copy->contentLen = record.contentLen;
  std::memcpy(copy->content, record.content, sizeof(copy->content));
  if (!copy->unpackDataBuff()) {
    message.clear();
    return;
  }
  // The text is read as a terminated string: it ends at its first zero byte.
  const std::string_view text(copy->text.c_str());
  message = RoomEventUsers::decode(text);
}
