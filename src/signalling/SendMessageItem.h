#pragma once

#include <memory>
#include <string>

#include "dataservice/UserItem.h"
#include "signalling/RoomUserSource.h"

struct STRU_CL_CAS_MESSAGE_DATA_ID;
struct STRU_CL_CAS_MESSAGE_DATA_ID_V2;
struct STRU_CL_CAS_ASK_ACTION_RS;
class SendMessageItem;

// The chat session's answer to "who is this user id" (RoomUserSource.h).
using SendMessageItemDataSource = RoomUserSource;

// One chat line with its sender and receiver. The line crosses threads as a const record, so its
// users are const too: a change makes a new user record.
class SendMessageItem {
 public:
  std::shared_ptr<const UserItem> srcUserItem = std::make_shared<const UserItem>();
  std::shared_ptr<const UserItem> dstUserItem = std::make_shared<const UserItem>();
  std::string message;
  bool isPrivate = false;
  std::weak_ptr<SendMessageItemDataSource> dataSource;  // not owned

  SendMessageItem() = default;

  // 1007: users through the data source (the anonymous giver renamed).
  static std::shared_ptr<SendMessageItem> initWithCasMsgDataIDStru(
      const STRU_CL_CAS_MESSAGE_DATA_ID& record, const std::shared_ptr<SendMessageItemDataSource>& source);
  // 1173: users built from the message's own user records.
  static std::shared_ptr<SendMessageItem> initWithCasMsgDataIDStruV2(const STRU_CL_CAS_MESSAGE_DATA_ID_V2& record);
  // A type-0 ask-action reply addressed to the own user: a private line.
  static std::shared_ptr<SendMessageItem> initWithAskActionRsStru(
      const STRU_CL_CAS_ASK_ACTION_RS& record, const std::shared_ptr<SendMessageItemDataSource>& source);

  // The private flag and the decoded text part of the record's content.
  void setMessageInfoWithCasMsgStruV1(const STRU_CL_CAS_MESSAGE_DATA_ID& record);
};
