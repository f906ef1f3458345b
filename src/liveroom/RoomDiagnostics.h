#pragma once

#include <string>

class QVLiveManager;

// What the developer pages read of the room: the operator class ("ISP type") the room's chat
// connection was made with, as decimal text; empty while the manager holds no chat connection.
// Main thread only.
std::string roomChatIspType(const QVLiveManager& manager);
