#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"
#include "roomkit/AnchorStrip.h"
#include "roomkit/ChatBoard.h"
#include "roomkit/ChatPanel.h"
#include "roomkit/FlowerPanel.h"
#include "roomkit/GiftAnimations.h"
#include "roomkit/GiftPanel.h"
#include "roomkit/MoreTab.h"
#include "roomkit/NimbleGiftPanel.h"
#include "roomkit/PromptBar.h"
#include "roomkit/RequestSongSheet.h"
#include "roomkit/RoomContext.h"
#include "roomkit/RoomInfoTab.h"

class QVRoomItem;

// The makers of the panels a room screen shows, one per panel, installed by app/ from the
// subsystems that own the panels. A panel controller is made with the room's context (its
// actions, view model and further makers); animation views are plain views. app/ installs every
// maker before a room screen is made (the screen calls each of them); the room screen's tests
// install recording doubles. A new panel lands by one maker line in app/. Main thread only.
struct RoomPanelMaker {
  template <class Panel, class... Args>
  using Maker = std::function<std::shared_ptr<Panel>(const RoomContextPtr&, Args...)>;

  Maker<QVChatViewController> chatPanel;
  Maker<QVLiveChatWebViewController, bool /*isPublicBoard*/> chatBoard;
  Maker<QVAnchorInfoDispalyViewController, const std::shared_ptr<QVRoomItem>&> anchorStrip;
  Maker<QVRoomInfoLiteViewController> roomInfoTab;
  Maker<QVRoomTabMoreInfoViewController, const std::string& /*roomId*/> moreTab;
  Maker<QVGiftViewController> giftPanel;
  Maker<QVNimbleGiftViewController> nimbleGiftPanel;
  Maker<QVFlowerSendViewController> flowerSendPanel;
  Maker<QVRequestSongViewController> requestSongSheet;

  // The animation player over the video area's view (puzzles) and the room's view (GIFs).
  std::function<std::shared_ptr<AnimationPlayManager>(const std::shared_ptr<platform::ui::View>& puzzleRoot,
                                                      const std::shared_ptr<platform::ui::View>& gifRoot)>
      animationPlayManager;
  std::function<std::shared_ptr<QVLiveUserGiftAnimationView>(const platform::ui::Rect& frame)> userGiftAnimationView;
  std::function<std::shared_ptr<QVFlowerImageView>(const platform::ui::ImageRef& image, platform::ui::Size size)>
      flowerImageView;
  // A prompt bar from the layout "PromptBarPlayView".
  std::function<std::shared_ptr<PromptBarView>()> promptBar;

  // The makers in use for the run.
  static RoomPanelMaker& shared();
};

// What `maker` makes, or nothing when no maker is installed: the room then shows no such panel.
template <class Maker, class... Args>
auto makePanel(const Maker& maker, Args&&... args) -> decltype(maker(std::forward<Args>(args)...)) {
  if (!maker) return nullptr;
  return maker(std::forward<Args>(args)...);
}
