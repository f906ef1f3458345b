#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mutex.h"

// The lines written on the room's two chat boards while the user stays in the room, so that a
// board built again can replay them. One history per entered room.
//
// Threads: the boards call from the main thread, but a line may be stored from any thread (a
// chat record arriving on the session's thread); each list is guarded by its own lock, so a
// store and a replay on the same list are atomic against each other.
class QVRoomChatHistoryManager {
 public:
  // A list keeps the newest entries: at most this many after a store...
  static constexpr size_t kMaxStoredEntries = 200;
  // ...and after a replay, which also cuts the stored list to the entries it returns.
  static constexpr size_t kMaxReplayedEntries = 50;

  // Appends a non-empty line to the public (true) or the private (false) list; an absent or
  // empty line is ignored.
  void saveHistoryChatMessage(const std::optional<std::string>& line, bool onPublicBoard);
  // A copy of that board's newest lines, oldest first.
  std::vector<std::string> historyChatListDataOnBoard(bool onPublicBoard);

 private:
  struct Board {
    platform::Mutex lock;
    std::vector<std::string> lines GUARDED_BY(lock);  // oldest first
  };
  static void save(Board& board, const std::string& line);
  static std::vector<std::string> replay(Board& board);

  Board public_;
  Board private_;
};
