/*
 * Fills the shared DiagnosticsSources with closures over the live room, the room-query session
 * manager and the chat web page settings. Installing reads nothing from them: each closure asks
 * its manager when it is called, so a page sees the state of that moment. With NDEBUG defined the
 * function is still there but empty, so its caller needs no condition.
 */
#include "DiagnosticsWiring.h"

#ifndef NDEBUG

#include "liveroom/QVLiveManager.h"
#include "liveroom/QVRoomMicStatus.h"
#include "liveroom/RoomDiagnostics.h"
#include "roomchat/bundle/LocalChatWebManager.h"
#include "shell/diagnostics/DiagnosticsSources.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/LiveChatSession.h"

void installDiagnosticsSources() {
  auto& s = DiagnosticsSources::shared();
  // Fetches the status anew on each call, so the closures that copy this lambda are not tied to
  // the room of the installation.
  const auto room = [] { return QVLiveManager::manager()->roomMicStatus(); };
  // The operator class the room's chat connection was made with.
  s.initIspType = [] { return roomChatIspType(*QVLiveManager::manager()); };
  s.roomQueryIspType = [] { return static_cast<int>(CqsSessionManager::sharedManager()->ispType()); };
  s.chatServerAddress = [room] { return room() ? room()->casIpForShakeDebug() : std::string(); };
  s.mediaServerAddress = [room] {
    // Held for the whole expression; without a status or a session the address is an empty string.
    const auto state = room();
    return state && state->casSession() ? state->casSession()->cmsAddr() : std::string();
  };
  s.playAddresses = [] { return QVLiveManager::manager()->getCurrentRtmpList(); };
  s.chatWebUrlMode = [] { return LocalChatWebManager::sharedManager().chatWebUrlMode(); };
  s.setChatWebUrlMode = [](int mode) { LocalChatWebManager::sharedManager().setChatWebUrlMode(mode); };
  s.customChatWebUrl = [] { return LocalChatWebManager::sharedManager().getCustomChatWebUrl(); };
  s.setCustomChatWebUrl = [](const std::string& address) {
    LocalChatWebManager::sharedManager().setCustomChatWebUrl(address);
  };
  s.clearCustomChatWebUrl = [] { LocalChatWebManager::sharedManager().clearCustomChatWebUrl(); };
}

#else

void installDiagnosticsSources() {}

#endif  // NDEBUG
