#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "roomkit/ChatBoard.h"

// One room event as the one script call the chat board page takes for it. The page's functions
// and their arguments are the page's contract (resources/ChatPannelHTML/js/message2.js): texts
// between apostrophes, escaped; ids and numbers unquoted.
struct ChatBoardScript {
  // The script; empty when the event shows nothing (unknown kind, missing data, a car id out
  // of range, an empty notice, an id that is not digits).
  std::string text;
  // The event comes from the user himself: shown at once, even while the board is touched.
  bool isMySelf = false;
  // Arrivals and departures are not kept in the room's history.
  bool storeInHistory = true;
  // A notice the room also shows as a tip (plain text, not escaped).
  std::optional<std::string> tip;
  // Why an event was dropped although it had data (for the log); empty otherwise.
  std::string dropped;
};

// What the builder needs of the room besides the event.
struct ChatBoardScriptContext {
  // The current user's id ("" matches nobody).
  std::string userId;
  // The room's number of players; 1 makes every arrival and departure kind 4.
  int32_t micCount = 0;
};

ChatBoardScript buildChatBoardScript(const ChatBoardLine& line, const ChatBoardScriptContext& context);

// The page's ready test.
inline constexpr char kChatBoardReadyTest[] = "javascript:checkLoaded()";
inline constexpr char kChatBoardClearScript[] = "javascript:clearChat()";
