#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "peers/room/ChatRoomSetup.h"

namespace peers {

// Who is on the microphones of the world's rooms, as the chat server carries them. The service's
// user look-ups name a performer as the room does, so a user sees one name per id everywhere.
struct WorldPerformer {
  std::string name;
  int roomId = 0;
};

class WorldPerformers {
 public:
  WorldPerformers() = default;
  // The speaker of every occupied microphone of `rooms`, with the name the room gives the member.
  explicit WorldPerformers(const std::vector<ChatRoomSetup>& rooms);

  [[nodiscard]] std::optional<WorldPerformer> find(const std::string& userId) const;

 private:
  std::map<std::string, WorldPerformer> byId_;
};

}  // namespace peers
