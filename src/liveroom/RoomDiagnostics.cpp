#include "liveroom/RoomDiagnostics.h"

#include <memory>

#include "liveroom/QVLiveManager.h"
#include "liveroom/QVRoomMicStatus.h"
#include "signalling/CasSession.h"

std::string roomChatIspType(const QVLiveManager& manager) {
  const auto& state = manager.roomMicStatus();
  // Only the chat server's own session knows the class it was made with.
  const auto chat = state ? std::dynamic_pointer_cast<CasSession>(state->casSession()) : nullptr;
  return chat ? chat->defaultIspType() : std::string();
}
