/*
 * Connects the live room to the real subsystems: it builds a new chat session or media engine on
 * each request and forwards the remaining calls to process-wide singletons and RoomStores.
 */
#include "liveroom/DefaultLiveRoomServices.h"

#include "dataservice/NetConfiguration.h"
#include "dataservice/UserManager.h"
#include "liveroom/CocoaMediaEngine.h"
#include "roomkit/RoomStores.h"
#include "signalling/CasSession.h"
#include "signalling/CqsSessionManager.h"

// The room state's hold on the session: when it lets go, a session still open is closed, so
// its threads end with the hold.
std::shared_ptr<LiveChatSession> DefaultLiveRoomServices::makeChatSession(int32_t ispType) {
  auto session = CasSession::initWithIspType(ispType);
  LiveChatSession* chat = session.get();
  // The returned pointer refers to the session while its deleter owns it. The raw pointer is taken
  // first because the move empties the local one. The reset releases the session as soon as the
  // last holder lets go; otherwise a remaining weak_ptr could keep the deleter, and the session
  // with it, alive.
  return {chat, [session = std::move(session)](LiveChatSession*) mutable {
            session->close();
            session.reset();
          }};
}

std::shared_ptr<LiveMediaEngine> DefaultLiveRoomServices::makeMediaEngine() { return CocoaMediaEngine::create(); }

std::shared_ptr<UserItem> DefaultLiveRoomServices::currentUser() { return UserManager::shareUserManager().userItem(); }

bool DefaultLiveRoomServices::checkNetIsEnable() { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }

int32_t DefaultLiveRoomServices::ispType() { return CqsSessionManager::sharedManager()->ispType(); }

void DefaultLiveRoomServices::selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) {
  RoomStores::selectGiftItemWithGiftId(baseGoodId, std::move(completed));
}

void DefaultLiveRoomServices::insertVisterRoomItem(const QVRoomItem& room) { RoomStores::insertVisterRoomItem(room); }
