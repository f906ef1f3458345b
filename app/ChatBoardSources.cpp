/*
 * Connects the chat boards' save and read functions to the live room's history manager; while
 * there is no manager, a save is dropped and a read gives an empty list.
 */
#include "ChatBoardSources.h"

#include "liveroom/QVLiveManager.h"
#include "liveroom/QVRoomChatHistoryManager.h"

ChatBoardSources liveRoomChatBoardSources() {
  ChatBoardSources sources;
  sources.saveHistory = [](const std::string& script, bool onPublicBoard) {
    if (const auto& history = QVLiveManager::manager()->roomChatHistoryManager()) {
      history->saveHistoryChatMessage(script, onPublicBoard);
    }
  };
  sources.history = [](bool onPublicBoard) {
    const auto& history = QVLiveManager::manager()->roomChatHistoryManager();
    return history ? history->historyChatListDataOnBoard(onPublicBoard) : std::vector<std::string>{};
  };
  return sources;
}
