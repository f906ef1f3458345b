#pragma once

#include <functional>
#include <optional>
#include <string>

// What the developer pages show of other subsystems and what they change there: the room's
// connection values (live room, room signalling) and the chat boards' address override (room
// chat). app/ fills them in debug builds; an empty one shows nothing or does nothing.
// Main thread only.
struct DiagnosticsSources {
  // The chat connection's operator class as the init answer gave it, the room-query list's,
  // the chat server's address and the media server's address of the current room.
  std::function<std::string()> initIspType;
  std::function<int()> roomQueryIspType;
  std::function<std::string()> chatServerAddress;
  std::function<std::string()> mediaServerAddress;
  // The remembered play addresses ("" when none).
  std::function<std::string()> playAddresses;
  // The chat boards' address: 0 the local page, 1 the tester's address.
  std::function<int()> chatWebUrlMode;
  std::function<void(int)> setChatWebUrlMode;
  std::function<std::optional<std::string>()> customChatWebUrl;
  std::function<void(const std::string&)> setCustomChatWebUrl;
  std::function<void()> clearCustomChatWebUrl;

  static DiagnosticsSources& shared() {
    static DiagnosticsSources sources;
    return sources;
  }
};
