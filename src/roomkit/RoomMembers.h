#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"

class UserItem;

// The people of the entered room as the room's panels read them, and what a panel may do to
// them: the chat session's user list (immutable records), the users on the three microphones,
// the manager actions on a member and the players' sound. The live room implements it over its
// manager; a panel reaches it through the room context. Main thread only.
class RoomMembers {
 public:
  using UserPtr = std::shared_ptr<const UserItem>;
  using UserList = std::vector<UserPtr>;

  virtual ~RoomMembers() = default;

  // ---- The room and its users -------------------------------------------------------------------
  [[nodiscard]] virtual std::string currentRoomID() const = 0;
  [[nodiscard]] virtual std::string currentRoomName() const = 0;
  [[nodiscard]] virtual std::string currentRoomUrlString() const = 0;
  // The present users in the chat session's order; nothing before the room state exists.
  [[nodiscard]] virtual std::optional<UserList> usersList() const = 0;
  // The user of that id from the list, or a record whose id and name are the id.
  [[nodiscard]] virtual UserPtr userWithId(const std::string& userId) const = 0;
  // `changed` runs after each change of the user list (arrivals, departures, a member's state);
  // the token ends the observation.
  [[nodiscard]] virtual platform::ObserverToken observeUsersList(std::function<void()> changed) = 0;

  // ---- Microphones --------------------------------------------------------------------------------
  // The users on the shown microphone and on the previous and next ones of the ring of three.
  [[nodiscard]] virtual std::optional<std::string> currentMicUserID() const = 0;
  [[nodiscard]] virtual std::optional<std::string> leftMicUserID() const = 0;
  [[nodiscard]] virtual std::optional<std::string> rightMicUserID() const = 0;
  // 0 to 2: the microphone shown.
  [[nodiscard]] virtual int32_t currentMicIndex() const = 0;
  // A fresher record of a microphone user (its follow state, picture and ranks).
  virtual void updateMicUserItem(const UserItem& user) = 0;

  // ---- Receivers ---------------------------------------------------------------------------------
  // Whom a line or a gift may go to: the everyone entry (id "0", name "大家") first, the users on
  // the microphones (the shown one first), then up to 5 recent contacts not yet listed.
  [[nodiscard]] virtual UserList chatPanelUserList() const { return {}; }
  // The same without the everyone entry (private lines, gifts).
  [[nodiscard]] virtual UserList privateChatPanelUserList() const { return {}; }
  [[nodiscard]] virtual UserList giftPanelUserList() const { return {}; }
  // `changed` runs after each change of the recent contacts or the microphones' users; the
  // token ends the observation.
  [[nodiscard]] virtual platform::ObserverToken observeContactUserList(const std::function<void()>& /*changed*/) {
    return {};
  }

  // ---- Gifts and flowers --------------------------------------------------------------------------
  // `presented` runs with the event dictionary (PresentGoodsKeys.h) of every gift given in the
  // room, the user's own included; the token ends the observation.
  [[nodiscard]] virtual platform::ObserverToken observePresentGoods(
      const std::function<void(const platform::UserInfo&)>& /*presented*/) {
    return {};
  }
  // The free flowers the user may still send (0 before the room state exists), and its change.
  [[nodiscard]] virtual int64_t flowerNumber() const { return 0; }
  [[nodiscard]] virtual platform::ObserverToken observeFlowerNumber(const std::function<void()>& /*changed*/) {
    return {};
  }

  // ---- Manager actions ----------------------------------------------------------------------------
  // True when the own user holds the privilege over the target and the request went out.
  // `isEnable`: the target's current permission to chat, which the request inverts.
  virtual bool controlUserSendTextWithUserId(const std::string& userId, bool isEnable) = 0;
  virtual bool kickUserOutRoomWithUserId(const std::string& userId, const std::string& opReason) = 0;

  // ---- Sound --------------------------------------------------------------------------------------
  // Every microphone player's sound on or off (a screen laid over the room silences it).
  virtual void setAllPlayerAudioEnable(bool on) = 0;
};
