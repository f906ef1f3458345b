#pragma once

#include "liveroom/LiveRoomServices.h"

// The live room's services from the real subsystems: CasSession, QVMobileRTP_Cocoa,
// UserManager, NetConfiguration, CqsSessionManager, and the gift catalogue and visit history
// app/ installed in RoomStores.
class DefaultLiveRoomServices : public LiveRoomServices {
 public:
  std::shared_ptr<LiveChatSession> makeChatSession(int32_t ispType) override;
  std::shared_ptr<LiveMediaEngine> makeMediaEngine() override;
  std::shared_ptr<UserItem> currentUser() override;
  bool checkNetIsEnable() override;
  int32_t ispType() override;
  void selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) override;
  void insertVisterRoomItem(const QVRoomItem& room) override;
};
