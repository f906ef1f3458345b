/*
 * Keeps the chosen chat receiver in step with the user lists and turns a user id into the number
 * the server takes. A reload stores both lists first and then picks from the one the chat mode
 * names. Flipping the mode picks nobody new: the receiver stays until the next reload or select.
 */
#include "roomchat/input/ChatReceivers.h"

#include <algorithm>
#include <charconv>

#include "dataservice/UserItem.h"

void ChatReceivers::reload(UserList openList, UserList privateList, ReceiverRefresh refresh,
                           const std::optional<std::string>& currentMicUserID) {
  openList_ = std::move(openList);
  privateList_ = std::move(privateList);
  const UserList& list = currentList();
  if (list.empty()) return;
  auto withId = [&](const std::string& id) {
    return std::find_if(list.begin(), list.end(), [&](const UserPtr& u) { return u && u->userID == id; });
  };
  if (refresh == ReceiverRefresh::kKeepCurrent) {
    if (selected_ && withId(selected_->userID) != list.end()) return;  // the old record stays
    selected_ = list.front();
    return;
  }
  if (currentMicUserID) {
    if (auto it = withId(*currentMicUserID); it != list.end()) {
      selected_ = *it;
      return;
    }
  }
  selected_ = list.front();
}

const ChatReceivers::UserList& ChatReceivers::currentList() const {
  return mode_ == ChatMode::kPrivate ? privateList_ : openList_;
}

std::optional<int64_t> receiverIdOf(const std::string& userID) {
  // The digit test also turns away a minus sign, which from_chars would accept. The empty test is
  // needed because all_of is true for an empty id.
  if (userID.empty() || !std::all_of(userID.begin(), userID.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(userID.data(), userID.data() + userID.size(), value);
  // Too many digits end here: "9223372036854775808" is one above the int64_t maximum and gives
  // nothing.
  if (error != std::errc() || end != userID.data() + userID.size()) return std::nullopt;
  return value;
}
