/*
 * Builds two stops that type a line with a face in the room's chat input and send it. Both reach
 * the input through the live room, which must be the top screen. The first leaves the line unsent
 * with the face board open, and the second sends that same line, so they must run in this order.
 * The results are read from the input's own state and from the public board's history.
 */
#include "ChatInputWalk.h"

#include <algorithm>
#include <memory>
#include <string>

#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVRoomChatHistoryManager.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Responder.h"
#include "roomchat/input/ChatInputPanel.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

// What the walk types, and the face it adds from the board.
constexpr char kTypedText[] = "主播唱得真好听";
// The face as it stands in the text; the checks append it to the typed line to get the full
// message.
constexpr char kFaceCode[] = "[emid:20001]";

// Null when the app, its navigation controller or a live room on top is missing.
std::shared_ptr<QVLiveRoomViewController> room(const WalkContext& c) {
  if (!c.app || !c.app->qvNavigationController()) return nullptr;
  return std::dynamic_pointer_cast<QVLiveRoomViewController>(c.app->qvNavigationController()->topViewController());
}

// Null without a room, or when the room's chat controller is not a ChatInputPanel.
std::shared_ptr<ChatInputPanel> chatInput(const WalkContext& c) {
  const auto screen = room(c);
  return screen ? std::dynamic_pointer_cast<ChatInputPanel>(screen->chatViewController()) : nullptr;
}

// True when a line of the public board contains the text. A substring is enough, since a stored
// line may hold more than the message.
bool publicBoardShows(const std::string& text) {
  const auto& history = QVLiveManager::manager()->roomChatHistoryManager();
  if (!history) return false;
  const auto lines = history->historyChatListDataOnBoard(true);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

std::vector<WalkStop> chatInputWalkStops() {
  std::vector<WalkStop> stops;
  stops.push_back({"chat-faces", "the chat input with the face board under a line being typed",
                   [](WalkContext& c) {
                     const auto panel = chatInput(c);
                     if (!panel) return;
                     // The walk's visitor chats as a logged-in user would: no guest cover.
                     panel->setShadowTextFieldHidden(true);
                     panel->setControllerType(ReceiverSource::kChosenFromList);
                     // Opened for typing first, so that the text view is the first responder when
                     // the text is inserted below.
                     panel->switchDisplayType(ChatPanelDisplay::kOpenedForTyping);
                     // The text goes to whatever has the focus, as keystrokes do. With no first
                     // responder, or one that takes no keys, the cast gives null and nothing is
                     // typed.
                     if (auto* keys =
                             dynamic_cast<platform::ui::KeyInput*>(platform::ui::Responder::currentFirstResponder())) {
                       keys->insertText(kTypedText);
                     }
                     // The face board opens after the typing, so the face code lands behind the
                     // text.
                     if (panel->buttonFace()) panel->onClickedFaceButton(*panel->buttonFace());
                     panel->clickedFaceName(kFaceCode, "20001");
                   },
                   [](WalkContext& c) {
                     const auto panel = chatInput(c);
                     // The text must match exactly, the typed line directly followed by
                     // "[emid:20001]"; a missing face or leftover text keeps the stop waiting.
                     return panel && panel->currentDisplayType() == ChatPanelDisplay::kFaceBoard &&
                            panel->growingTextView()->text() == std::string(kTypedText) + kFaceCode;
                   }});
  stops.push_back({"chat-sent", "the typed line with its face on the public board, the input docked again",
                   [](WalkContext& c) {
                     const auto panel = chatInput(c);
                     // Sends what the stop before left in the input.
                     if (panel && panel->buttonSend()) panel->onClickedSendMessageButton(*panel->buttonSend());
                   },
                   [](WalkContext& c) {
                     const auto panel = chatInput(c);
                     // Docking alone does not show that the line was sent, so the board must hold
                     // it as well.
                     return panel && panel->currentDisplayType() == ChatPanelDisplay::kDocked &&
                            publicBoardShows(std::string(kTypedText) + kFaceCode);
                   }});
  return stops;
}
