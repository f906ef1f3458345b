#include "liveroom/DefaultLiveRoomServices.h"

#include "dataservice/NetConfiguration.h"
#include "dataservice/UserManager.h"
#include "liveroom/CasChatSession.h"
#include "liveroom/CocoaMediaEngine.h"
#include "roomkit/RoomStores.h"
#include "signalling/CqsSessionManager.h"

std::shared_ptr<LiveChatSession> DefaultLiveRoomServices::makeChatSession(int32_t ispType) {
  return std::make_shared<CasChatSession>(ispType);
}

std::shared_ptr<LiveMediaEngine> DefaultLiveRoomServices::makeMediaEngine() { return CocoaMediaEngine::create(); }

std::shared_ptr<UserItem> DefaultLiveRoomServices::currentUser() { return UserManager::shareUserManager().userItem(); }

bool DefaultLiveRoomServices::checkNetIsEnable() { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }

int32_t DefaultLiveRoomServices::ispType() { return CqsSessionManager::sharedManager()->ispType(); }

void DefaultLiveRoomServices::selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) {
  RoomStores::selectGiftItemWithGiftId(baseGoodId, std::move(completed));
}

void DefaultLiveRoomServices::insertVisterRoomItem(const QVRoomItem& room) { RoomStores::insertVisterRoomItem(room); }
