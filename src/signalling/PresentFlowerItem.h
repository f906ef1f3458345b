#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataservice/UserItem.h"
#include "signalling/RoomUserSource.h"

struct STRU_CL_CAS_ASK_ACTION_RQ;
struct STRU_CL_CAS_ASK_ACTION_RQ_V2;
struct STRU_CL_CAS_ASK_ACTION_RQ_V3;
struct STRU_CL_CAS_ASK_ACTION_RS_V2;
class PresentFlowerItem;

// The chat session's answer to "who is this user id" (RoomUserSource.h).
using PresentFlowerItemDataSource = RoomUserSource;

// Flowers given by one member to another (ask action 18).
class PresentFlowerItem {
 public:
  std::shared_ptr<UserItem> srcUserItem;
  std::shared_ptr<UserItem> dstUserItem;
  int64_t flowerNumber = 0;
  std::weak_ptr<PresentFlowerItemDataSource> dataSource;  // not owned

  // 1029: users through the data source.
  static std::shared_ptr<PresentFlowerItem> initWithCasAskActionRQ(
      const STRU_CL_CAS_ASK_ACTION_RQ& record, const std::shared_ptr<PresentFlowerItemDataSource>& source);
  // 1175 and 1183: users from the record's two user records.
  static std::shared_ptr<PresentFlowerItem> initWithCasAskActionRQV2(const STRU_CL_CAS_ASK_ACTION_RQ_V2& record);
  static std::shared_ptr<PresentFlowerItem> initWithCasAskActionRQV3(const STRU_CL_CAS_ASK_ACTION_RQ_V3& record);
  // The replies 1176 and 1184, which carry both members' records.
  static std::shared_ptr<PresentFlowerItem> initWithCasAskActionRSV3(const STRU_CL_CAS_ASK_ACTION_RS_V2& record);
};
