/*
 * Keeps one capped list of chat lines per board; storing and replaying each take that list's lock
 * and trim it from the front.
 */
#include "liveroom/QVRoomChatHistoryManager.h"

#include <iterator>

namespace {

// Drops the oldest entries beyond `limit`, so the newest ones stay in order.
void keepNewest(std::vector<std::string>& lines, size_t limit) {
  // The size check keeps the end of the range from falling before begin(). With 201 lines and a
  // limit of 200, one line goes.
  if (lines.size() > limit) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(limit));
}

}  // namespace

void QVRoomChatHistoryManager::saveHistoryChatMessage(const std::optional<std::string>& line, bool onPublicBoard) {
  if (!line || line->empty()) return;
  save(onPublicBoard ? public_ : private_, *line);
}

std::vector<std::string> QVRoomChatHistoryManager::historyChatListDataOnBoard(bool onPublicBoard) {
  return replay(onPublicBoard ? public_ : private_);
}

void QVRoomChatHistoryManager::save(Board& board, const std::string& line) {
  platform::MutexLock guard(board.lock);
  board.lines.push_back(line);
  keepNewest(board.lines, kMaxStoredEntries);
}

std::vector<std::string> QVRoomChatHistoryManager::replay(Board& board) {
  platform::MutexLock guard(board.lock);
  // With 120 lines held, the oldest 70 are lost for later replays too.
  keepNewest(board.lines, kMaxReplayedEntries);
  return board.lines;
}
