#pragma once

#include "roomchat/boards/LiveChatWebBoard.h"

// The chat boards' history is the live room's (the current room's history manager, looked up at
// each use: it is replaced when another room is entered); the page is the page keeper's.
ChatBoardSources liveRoomChatBoardSources();
