#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The lines written on the room's two chat boards while the user stays in the room, so that a
// board built again can replay them. One history per entered room.
//
// Threads: the boards call from the main thread; each list is guarded by its own lock, so a
// store and a replay on the same list are atomic against each other, from any thread.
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
    std::mutex lock;
    std::vector<std::string> lines;  // oldest first; guarded by lock
  };
  static void save(Board& board, const std::string& line);
  static std::vector<std::string> replay(Board& board);

  Board public_;
  Board private_;
};
