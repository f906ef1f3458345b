#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/GiftItem.h"
#include "liveroom/LiveMediaEngine.h"
#include "signalling/LiveChatSession.h"

class QVRoomItem;
class UserItem;

// What the live room takes from the rest of the application: new chat sessions and engine
// facades, the current user, the network, the room-query manager's operator class, the gift
// catalogue and the visited-room store. DefaultLiveRoomServices answers with the real
// subsystems; unit tests with a recording double. Main thread only.
class LiveRoomServices {
 public:
  using GiftCompletion = std::function<void(std::optional<GiftItem>)>;

  virtual ~LiveRoomServices() = default;

  virtual std::shared_ptr<LiveChatSession> makeChatSession(int32_t ispType) = 0;
  virtual std::shared_ptr<LiveMediaEngine> makeMediaEngine() = 0;
  // The guest identity or the logged-in user (UserManager).
  virtual std::shared_ptr<UserItem> currentUser() = 0;
  // NetConfiguration's checkNetIsEnable.
  virtual bool checkNetIsEnable() = 0;
  // The room-query manager's network-operator class.
  virtual int32_t ispType() = 0;
  // The catalogue gift with that base goods id; the answer comes later on the main thread
  // (or at once with nothing when the catalogue cannot be opened).
  virtual void selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) = 0;
  // Records a visit in the visited-room store.
  virtual void insertVisterRoomItem(const QVRoomItem& room) = 0;
};

// The settings of the live room (values of the client, not secrets of the user).
struct LiveRoomSettings {
  // The media password; the engine receives the MD5 of its UTF-8 bytes.
  std::string mediaPassword = "qzkt3958";
  // How long a started slot may go without its first picture before it counts as "no media".
  double firstFrameTimeoutSeconds = 10.0;
};
