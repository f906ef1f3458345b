/*
 * Builds chat lines from two message records and from the reply to an ask action. Users come
 * either from the session, with the anonymous giver renamed, or from the user records inside the
 * message. The two message kinds share one routine that unpacks the content and decodes its text;
 * the reply's text is decoded directly.
 */
#include "signalling/SendMessageItem.h"

#include <cstring>
#include <string_view>

#include "foundation/StruRecord.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/RoomEventUsers.h"

std::shared_ptr<SendMessageItem> SendMessageItem::initWithCasMsgDataIDStru(
    const STRU_CL_CAS_MESSAGE_DATA_ID& record, const std::shared_ptr<SendMessageItemDataSource>& source) {
  auto item = std::make_shared<SendMessageItem>();
  item->dataSource = source;
  item->srcUserItem = RoomEventUsers::userFor(source, record.srcUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  item->dstUserItem = RoomEventUsers::userFor(source, record.dstUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  item->setMessageInfoWithCasMsgStruV1(record);
  return item;
}

std::shared_ptr<SendMessageItem> SendMessageItem::initWithCasMsgDataIDStruV2(
    const STRU_CL_CAS_MESSAGE_DATA_ID_V2& record) {
  auto item = std::make_shared<SendMessageItem>();
  item->srcUserItem = UserItem::initWithUserInfoStru(record.srcUserInfo);
  item->dstUserItem = UserItem::initWithUserInfoStru(record.dstUserInfo);
  // The V2 record goes through the V1 routine, so privacy flag and content are handled alike in
  // both; only the way users are obtained differs.
  item->setMessageInfoWithCasMsgStruV1(record);
  return item;
}

std::shared_ptr<SendMessageItem> SendMessageItem::initWithAskActionRsStru(
    const STRU_CL_CAS_ASK_ACTION_RS& record, const std::shared_ptr<SendMessageItemDataSource>& source) {
  auto item = std::make_shared<SendMessageItem>();
  item->dataSource = source;
  item->srcUserItem = RoomEventUsers::userFor(source, record.srcUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  item->dstUserItem = RoomEventUsers::userFor(source, record.targetUserId, RoomEventUsers::AnonymousGiver::kRenamed);
  // The reply is always marked private here, whereas chat messages take the mark from their
  // record.
  item->isPrivate = true;
  item->message = RoomEventUsers::decode(StruRecord::TextOf(record.message));
  return item;
}

void SendMessageItem::setMessageInfoWithCasMsgStruV1(const STRU_CL_CAS_MESSAGE_DATA_ID& record) {
  isPrivate = record.isPrivate != 0;
  // Split a copy: the record is the caller's, and only its content is read.
  auto copy = std::make_unique<STRU_CL_CAS_MESSAGE_DATA_ID>();
  copy->contentLen = record.contentLen;
  // The whole fixed-size buffer is copied, not just contentLen bytes; the length is passed along
  // separately for the unpacking.
  std::memcpy(copy->content, record.content, sizeof(copy->content));
  if (!copy->unpackDataBuff()) {
    // Content that cannot be unpacked yields a line with empty text; its users and privacy mark
    // stay set. Clearing also removes text left from an earlier call on the same item.
    message.clear();
    return;
  }
  // The text is read as a terminated string: it ends at its first zero byte.
  const std::string_view text(copy->text.c_str());
  // The view points into copy->text, so the copy must outlive this call. Text holding "hi", a zero
  // byte and more data decodes as "hi".
  message = RoomEventUsers::decode(text);
}
