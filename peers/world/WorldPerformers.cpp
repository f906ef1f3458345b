/*
 * Indexes the speakers of the rooms' microphones once, at construction, by user id as text;
 * look-ups then read that fixed map and return copies.
 */
#include "peers/world/WorldPerformers.h"

namespace peers {

WorldPerformers::WorldPerformers(const std::vector<ChatRoomSetup>& rooms) {
  for (const auto& room : rooms) {
    for (const auto& mic : room.mics) {
      for (const auto& member : room.members) {
        // try_emplace keeps the first match, so a user speaking in two rooms stays with the
        // earlier one.
        if (member.userId == mic.speakerUserId)
          byId_.try_emplace(std::to_string(member.userId), WorldPerformer{member.name, room.roomId});
      }
    }
  }
}

std::optional<WorldPerformer> WorldPerformers::find(const std::string& userId) const {
  const auto it = byId_.find(userId);
  if (it == byId_.end()) return std::nullopt;
  return it->second;
}

}  // namespace peers
