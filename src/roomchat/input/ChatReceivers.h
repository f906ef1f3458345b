#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "roomkit/PanelReceivers.h"

class UserItem;

// Public lines go to the public board, private ones to the private board; the wire values of
// "chatModeNeedChanged" are "1" and "2".
enum class ChatMode : int32_t { kPublic = 1, kPrivate = 2 };

// The receivers of the chat input: the public list (the everyone entry first), the private list
// (without it), the chat mode and the chosen receiver. A plain value of the panel; main thread.
class ChatReceivers {
 public:
  using UserPtr = std::shared_ptr<const UserItem>;
  using UserList = std::vector<UserPtr>;
  // The everyone entry's name: with it chosen the mode cannot change.
  static constexpr char kEveryoneName[] = "大家";

  // Takes both lists and picks the receiver from the current one. An empty current list keeps
  // the receiver as it was. kKeepCurrent keeps the chosen record while an entry has its id
  // (else the first entry); kPickAnew takes the entry of `currentMicUserID` (else the first).
  void reload(UserList openList, UserList privateList, ReceiverRefresh refresh,
              const std::optional<std::string>& currentMicUserID);

  // The private list in private mode, else the public one.
  [[nodiscard]] const UserList& currentList() const;
  [[nodiscard]] const UserPtr& selected() const { return selected_; }
  void select(UserPtr user) { selected_ = std::move(user); }
  [[nodiscard]] ChatMode mode() const { return mode_; }
  // Private becomes public, anything else private.
  void flipMode() { mode_ = mode_ == ChatMode::kPrivate ? ChatMode::kPublic : ChatMode::kPrivate; }
  [[nodiscard]] bool isPrivate() const { return mode_ == ChatMode::kPrivate; }

 private:
  UserList openList_;
  UserList privateList_;
  UserPtr selected_;
  ChatMode mode_ = ChatMode::kPublic;
};

// The receiver's user id as the chat server takes it: a decimal number of up to 64 bits (guest
// ids are longer than 10 digits); nothing for an empty, signed, non-numeric or too large id.
[[nodiscard]] std::optional<int64_t> receiverIdOf(const std::string& userID);
