#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "roomkit/RoomMembers.h"

class UserItem;

// The information tab's list of the room's users (its view model): the tab's own copies of the
// session's records, in the session's order, the folded-out row and the user it belongs to, and
// the manager actions the own user took that the chat server has not confirmed yet.
//
// A forbid or kick changes the row at once. Until the chat server confirms it (the user's flag
// changed in the session's list, or the user gone from it), every new copy of the list keeps the
// change; a confirmation that has not come by its deadline counts as a refusal: the change is
// dropped and the rows are copied again from the session's last list, which restores the row and
// its flag. Main thread only.
class RoomAudienceList {
 public:
  using Row = std::shared_ptr<UserItem>;
  // Rows 96 points high while folded out, 58 otherwise.
  static constexpr double kFoldedOutHeight = 96;
  static constexpr double kRowHeight = 58;
  // The chat server announces a manager's action to the room at once; this long without its
  // announcement counts as a refusal.
  static constexpr double kConfirmationSeconds = 10;

  // A guest's id is longer than 10 characters: guests have no portrait and take no manager action.
  [[nodiscard]] static bool isGuestId(const std::string& userId) { return userId.size() > 10; }

  // ---- Rows ----------------------------------------------------------------------------------------
  // New copies of the session's users, with the unconfirmed actions applied; confirmed actions
  // are forgotten.
  void replace(const RoomMembers::UserList& users);
  [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }
  [[nodiscard]] size_t count() const { return rows_.size(); }
  // The row of the first user with that id.
  [[nodiscard]] std::optional<int> rowOfUser(const std::string& userId) const;
  [[nodiscard]] Row userAt(int row) const;
  [[nodiscard]] double heightOfRow(int row) const;

  // ---- Folding -------------------------------------------------------------------------------------
  [[nodiscard]] int64_t currentSelectedIndex() const { return currentSelectedIndex_; }
  [[nodiscard]] std::optional<int> lastSelectedRow() const { return lastSelectedRow_; }
  [[nodiscard]] const Row& selectedUserItem() const { return selectedUserItem_; }

  // What the table must do after a fold change.
  struct TableWork {
    std::vector<int> reloadRows;
    bool animated = false;
    // Scroll this row to the middle, animated.
    std::optional<int> scrollToMiddle;
  };
  // A row tapped (or its fold button): folds it out, or in when it was the folded-out row.
  [[nodiscard]] TableWork tapRow(int row);
  // After the rows were replaced: the folded-out row follows its user (`visibleRows`: rows on
  // screen before the change); no row stays folded out when the user left.
  [[nodiscard]] TableWork findSelectionAgain(const std::vector<int>& visibleRows);
  // No row folded out, no user selected.
  void clearSelection();

  // ---- The own user's manager actions -----------------------------------------------------------
  // The user's permission to chat was inverted by a forbid that went out; `deadline` on the
  // run loop's clock.
  void forbidSent(const Row& user, platform::TimePoint deadline);
  // The user was kicked: the row goes at once, and the selection is cleared.
  void kickSent(const std::string& userId, platform::TimePoint deadline);
  // Drops the actions whose deadline passed without a confirmation and copies the rows again
  // from the session's last list. True when something was dropped.
  bool expire(platform::TimePoint now);
  // The earliest deadline still waiting.
  [[nodiscard]] std::optional<platform::TimePoint> nextDeadline() const;
  [[nodiscard]] bool hasPendingActions() const { return !forbids_.empty() || !kicks_.empty(); }

 private:
  struct PendingForbid {
    bool canSendTextMessage = false;  // the flag the forbid gave the user
    platform::TimePoint deadline;
  };
  void rebuildRows();

  RoomMembers::UserList users_;  // the session's last list
  std::vector<Row> rows_;
  int64_t currentSelectedIndex_ = -1;
  std::optional<int> lastSelectedRow_;
  Row selectedUserItem_;
  std::map<std::string, PendingForbid> forbids_;
  std::map<std::string, platform::TimePoint> kicks_;
};
