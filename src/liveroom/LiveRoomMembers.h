#pragma once

#include <memory>

#include "roomkit/RoomMembers.h"

class QVLiveManager;

// The room kit's view of the room's people, answered by the live manager (held weakly: once the
// manager is gone every list is empty and every action refused). Main thread only.
class LiveRoomMembers : public RoomMembers {
 public:
  explicit LiveRoomMembers(std::weak_ptr<QVLiveManager> manager);

  [[nodiscard]] std::string currentRoomID() const override;
  [[nodiscard]] std::string currentRoomName() const override;
  [[nodiscard]] std::string currentRoomUrlString() const override;
  [[nodiscard]] std::optional<UserList> usersList() const override;
  [[nodiscard]] UserPtr userWithId(const std::string& userId) const override;
  // Follows the live manager's QVLiveRoomUserListChangedNotificationName.
  [[nodiscard]] platform::ObserverToken observeUsersList(std::function<void()> changed) override;

  [[nodiscard]] std::optional<std::string> currentMicUserID() const override;
  [[nodiscard]] std::optional<std::string> leftMicUserID() const override;
  [[nodiscard]] std::optional<std::string> rightMicUserID() const override;
  [[nodiscard]] int32_t currentMicIndex() const override;
  void updateMicUserItem(const UserItem& user) override;

  [[nodiscard]] UserList chatPanelUserList() const override;
  [[nodiscard]] UserList privateChatPanelUserList() const override;
  [[nodiscard]] UserList giftPanelUserList() const override;
  // Follows the live manager's QVLiveContactUserListChangedName.
  [[nodiscard]] platform::ObserverToken observeContactUserList(const std::function<void()>& changed) override;

  // Follow the live manager's QVLivePresentGoodsNotificationName and QVLiveGotNewFlowerNotificationName.
  [[nodiscard]] platform::ObserverToken observePresentGoods(
      const std::function<void(const platform::UserInfo&)>& presented) override;
  [[nodiscard]] int64_t flowerNumber() const override;
  [[nodiscard]] platform::ObserverToken observeFlowerNumber(const std::function<void()>& changed) override;

  bool controlUserSendTextWithUserId(const std::string& userId, bool isEnable) override;
  bool kickUserOutRoomWithUserId(const std::string& userId, const std::string& opReason) override;
  void setAllPlayerAudioEnable(bool on) override;

 private:
  const std::weak_ptr<QVLiveManager> manager_;
};
