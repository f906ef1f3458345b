#pragma once

#include <memory>
#include <string>

#include "roomkit/RoomActions.h"

class QVLiveManager;
class QVLiveRoomViewController;

// The room screen's answer to its panels' requests: sending goes to the live manager, screens
// are pushed on the room screen's navigation stack, the login check is the room's own (alert
// 404 for a guest). Holds both weakly: an action after the room screen went does nothing.
// Main thread only.
class LiveRoomActions : public RoomActions {
 public:
  LiveRoomActions(std::weak_ptr<QVLiveRoomViewController> screen, std::weak_ptr<QVLiveManager> manager);
  void sendText(const std::string& text, int64_t receiverId, bool isPrivate) override;
  void sendGift(const GiftOrder& order) override;
  void sendFlowers(int64_t receiverId, int32_t count) override;
  bool open(const RoomRoute& route) override;
  [[nodiscard]] bool requireLogin() override;
  void showTip(const std::string& text) override;

 private:
  const std::weak_ptr<QVLiveRoomViewController> screen_;
  const std::weak_ptr<QVLiveManager> manager_;
};
