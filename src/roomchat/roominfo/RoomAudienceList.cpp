/*
 * Keeps the shown rows apart from the session's last list: users_ stays as it arrived, and rows_
 * is made from it with the waiting forbids and kicks laid over. An action is undone by dropping
 * its entry and rebuilding. A rebuild makes new row objects and can shift indices but leaves the
 * selection alone, so findSelectionAgain belongs after replace, and after an expire that returned
 * true.
 */
#include "roomchat/roominfo/RoomAudienceList.h"

#include <algorithm>

#include "dataservice/UserItem.h"

void RoomAudienceList::replace(const RoomMembers::UserList& users) {
  users_ = users;
  // Confirmed: the session's list shows the forbid's flag, or no longer holds the kicked user.
  for (auto it = forbids_.begin(); it != forbids_.end();) {
    const auto user =
        std::find_if(users_.begin(), users_.end(), [&](const auto& u) { return u && u->userID == it->first; });
    // A forbid that set the flag to false stays pending while the session's record still says
    // true. A user who left settles it too, as no row is left to correct.
    const bool confirmed = user == users_.end() || (*user)->canSendTextMessage() == it->second.canSendTextMessage;
    it = confirmed ? forbids_.erase(it) : std::next(it);
  }
  for (auto it = kicks_.begin(); it != kicks_.end();) {
    const bool present =
        std::any_of(users_.begin(), users_.end(), [&](const auto& u) { return u && u->userID == it->first; });
    it = present ? std::next(it) : kicks_.erase(it);
  }
  rebuildRows();
}

void RoomAudienceList::rebuildRows() {
  rows_.clear();
  rows_.reserve(users_.size());
  for (const auto& user : users_) {
    // Null records are dropped here, and rowOfUser and kickSent rely on rows_ holding none. A
    // user's index in rows_ can therefore differ from the one in users_.
    if (!user || kicks_.count(user->userID) != 0) continue;
    auto copy = std::make_shared<UserItem>(*user);
    if (auto forbid = forbids_.find(copy->userID); forbid != forbids_.end()) {
      copy->setCanSendTextMessage(forbid->second.canSendTextMessage);
    }
    rows_.push_back(std::move(copy));
  }
}

std::optional<int> RoomAudienceList::rowOfUser(const std::string& userId) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->userID == userId) return static_cast<int>(i);
  }
  return std::nullopt;
}

RoomAudienceList::Row RoomAudienceList::userAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  return rows_[static_cast<size_t>(row)];
}

double RoomAudienceList::heightOfRow(int row) const {
  return row == currentSelectedIndex_ ? kFoldedOutHeight : kRowHeight;
}

RoomAudienceList::TableWork RoomAudienceList::tapRow(int row) {
  TableWork work;
  work.animated = true;
  if (row == currentSelectedIndex_) {
    clearSelection();
    work.reloadRows = {row};
    return work;
  }
  currentSelectedIndex_ = row;
  selectedUserItem_ = userAt(row);
  // With row 2 folded out, a tap on 5 reloads 2 and 5, as both change height. With nothing folded
  // out the empty optional differs from any row, and the tapped row alone is reloaded.
  if (lastSelectedRow_ != row) {
    if (lastSelectedRow_) work.reloadRows.push_back(*lastSelectedRow_);
    work.reloadRows.push_back(row);
    lastSelectedRow_ = row;
  }
  work.scrollToMiddle = row;
  return work;
}

RoomAudienceList::TableWork RoomAudienceList::findSelectionAgain(const std::vector<int>& visibleRows) {
  TableWork work;
  if (!selectedUserItem_ && currentSelectedIndex_ == -1) return work;
  const int64_t oldIndex = currentSelectedIndex_;
  const auto found = selectedUserItem_ ? rowOfUser(selectedUserItem_->userID) : std::nullopt;
  if (found) {
    if (std::find(visibleRows.begin(), visibleRows.end(), oldIndex) != visibleRows.end()) work.scrollToMiddle = *found;
    lastSelectedRow_ = *found;
    currentSelectedIndex_ = *found;
    selectedUserItem_ = rows_[static_cast<size_t>(*found)];
  } else {
    // selectedUserItem_ stays set, so the old index is still reloaded below, and the user's row
    // folds out again if a later list holds them.
    lastSelectedRow_.reset();
    currentSelectedIndex_ = -1;
  }
  if (selectedUserItem_ && oldIndex >= 0 && static_cast<size_t>(oldIndex) < rows_.size()) {
    work.reloadRows.push_back(static_cast<int>(oldIndex));
  }
  return work;
}

void RoomAudienceList::clearSelection() {
  currentSelectedIndex_ = -1;
  selectedUserItem_.reset();
  lastSelectedRow_.reset();
}

void RoomAudienceList::forbidSent(const Row& user, platform::TimePoint deadline) {
  if (!user) return;
  // Flips the passed object itself, so it has to be an entry of rows_ for the row to change at
  // once.
  user->setCanSendTextMessage(!user->canSendTextMessage());
  forbids_[user->userID] = PendingForbid{user->canSendTextMessage(), deadline};
}

void RoomAudienceList::kickSent(const std::string& userId, platform::TimePoint deadline) {
  kicks_[userId] = deadline;
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r->userID == userId; }),
              rows_.end());
  // The rows below moved up, so a kept index could name another user. users_ still holds the
  // kicked one, which lets expire bring the row back.
  clearSelection();
}

bool RoomAudienceList::expire(platform::TimePoint now) {
  const size_t before = forbids_.size() + kicks_.size();
  // A deadline equal to now counts as passed, so a wake-up exactly at nextDeadline finds its
  // entry.
  std::erase_if(forbids_, [&](const auto& entry) { return entry.second.deadline <= now; });
  std::erase_if(kicks_, [&](const auto& entry) { return entry.second <= now; });
  if (forbids_.size() + kicks_.size() == before) return false;
  rebuildRows();
  return true;
}

std::optional<platform::TimePoint> RoomAudienceList::nextDeadline() const {
  std::optional<platform::TimePoint> next;
  for (const auto& [id, forbid] : forbids_) {
    if (!next || forbid.deadline < *next) next = forbid.deadline;
  }
  for (const auto& [id, deadline] : kicks_) {
    if (!next || deadline < *next) next = deadline;
  }
  return next;
}
