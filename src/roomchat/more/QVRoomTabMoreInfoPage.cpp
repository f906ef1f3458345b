/*
 * Runs the room's page of extra buttons: it places them in a grid, shows or hides the lottery
 * entrance with its badge, and opens the fans pop. Most button presses are passed to the delegate,
 * while the lottery and the fans list are handled here. The fans list is read from the cache first
 * and from the server when that gives nothing, and is kept in fansListDataArray_, which is copied
 * into the pop at each opening. The pop is made once and then slides in and out of the parent
 * controller's view. Late replies and notifications reach the page through weak pointers and are
 * dropped once it is gone.
 */
#include "roomchat/more/QVRoomTabMoreInfoPage.h"

#include <any>
#include <cmath>

#include "dataservice/LiveRoomRequests.h"
#include "dataservice/ResponseItem.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Screen.h"
#include "roomchat/common/LoginPrompt.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomRouter.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"

namespace ui = platform::ui;

namespace {

// A missing response or array gives an empty list, so the caller cannot tell that from a room
// without fans. The pointer form of any_cast returns null for another type instead of throwing:
// two fans items and one foreign element give two rows.
std::vector<RoomFansItem> fansOf(const ResponsePtr& response) {
  std::vector<RoomFansItem> rows;
  if (!response || !response->returnDataArray) return rows;
  for (const auto& element : *response->returnDataArray) {
    if (const auto* item = std::any_cast<RoomFansItem>(&element)) rows.push_back(*item);
  }
  return rows;
}

}  // namespace

// The observers are added here and not in the constructor because a weak pointer to the page
// exists only once a shared pointer owns it. The page keeps the observers, so a strong pointer in
// their callbacks would keep the page alive through itself.
std::shared_ptr<QVRoomTabMoreInfoPage> QVRoomTabMoreInfoPage::make(RoomContextPtr context, const std::string& roomId) {
  auto page = std::make_shared<QVRoomTabMoreInfoPage>(std::move(context), roomId);
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<QVRoomTabMoreInfoPage> weak = page;
  page->observers_.push_back(center.observe(RoomLuckyDrawEntranceStateChangedNotification, nullptr,
                                            platform::bindWeak(weak, [](QVRoomTabMoreInfoPage& p, const auto&) {
                                              // The button goes first: the badge is shown only
                                              // when the button is not hidden.
                                              p.updateLuckyDrawButton();
                                              p.updateLuckyDrawBadge();
                                            })));
  page->observers_.push_back(center.observe(
      LuckyDrawEntranceBadgeShowStateNotification, nullptr,
      platform::bindWeak(weak, [](QVRoomTabMoreInfoPage& p, const auto&) { p.updateLuckyDrawBadge(); })));
  return page;
}

QVRoomTabMoreInfoPage::QVRoomTabMoreInfoPage(RoomContextPtr context, std::string roomId)
    : QVRoomTabMoreInfoViewController(kLayoutName), context_(std::move(context)), roomId_(std::move(roomId)) {}

const ui::LayoutBindings& QVRoomTabMoreInfoPage::layoutBindings() const {
  using C = QVRoomTabMoreInfoPage;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("fansListButton", &C::fansListButton_)
                                              .outlet("hotBadgeImageView", &C::hotBadgeImageView_)
                                              .action("onClickRequestSongBtn:", &C::onClickRequestSongBtn)
                                              .action("onClickRedDiamondBtn:", &C::onClickRedDiamondBtn)
                                              .action("onClickRechargeBtn:", &C::onClickRechargeBtn)
                                              .action("onClickFansListBtn:", &C::onClickFansListBtn)
                                              .action("onClickServiceCenterBtn:", &C::onClickServiceCenterBtn)
                                              .action("drawPrizeBtnClick:", &C::drawPrizeBtnClick);
  return table;
}

// Null when no view has the tag or the view is not a button; callers must check.
std::shared_ptr<ui::Button> QVRoomTabMoreInfoPage::buttonWithTag(int tag) {
  return std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(tag));
}

void QVRoomTabMoreInfoPage::viewDidLoad() {
  QVRoomTabMoreInfoViewController::viewDidLoad();
  // Notifications that came before the view was loaded were ignored by both methods, so the
  // current lottery state is picked up here.
  updateLuckyDrawButton();
  updateLuckyDrawBadge();
}

void QVRoomTabMoreInfoPage::viewWillAppear(bool animated) {
  QVRoomTabMoreInfoViewController::viewWillAppear(animated);
  // Refreshes the stored list at each appearance, so that the fans button has rows to show when it
  // is pressed.
  readFansListFromCache();
  // Turns the players' sound back on after drawPrizeBtnClick has switched it off.
  if (context_ && context_->members) context_->members->setAllPlayerAudioEnable(true);
}

// ---- The grid ------------------------------------------------------------------------------------------

void QVRoomTabMoreInfoPage::loadLayoutWithEnableRqSongButton(bool enable) {
  auto first = buttonWithTag(kFirstGridTag);
  auto pitchButton = buttonWithTag(kRowPitchTag);
  if (!first || !pitchButton) return;
  // The grid follows the layout's own positions: its first row and its row pitch.
  const double firstRowY = std::trunc(first->frame().origin.y);
  const double pitch = std::trunc(pitchButton->frame().origin.y) - firstRowY;
  int start = kRequestSongTag;
  if (!enable) {
    if (auto song = buttonWithTag(kRequestSongTag)) {
      auto frame = song->frame();
      // Moved out above the top edge rather than hidden: a button 70 high then covers -70 to 0.
      // The numbering starts at the next grid tag, so its cell is not left empty.
      frame.origin.y = -frame.size.height;
      song->setFrame(frame);
    }
    start = kFirstGridTag;
  }
  // n counts tags, not buttons found, so a missing button leaves its cell empty and the later ones
  // keep their places.
  for (int tag = start, n = 0; tag <= kLuckyDrawTag; ++tag, ++n) {
    auto button = buttonWithTag(tag);
    if (!button) continue;
    auto frame = button->frame();
    // The n-th cell of the grid: its column and its (whole) row.
    const int column = n % kColumns;
    const int row = n / kColumns;
    frame.origin.x = column * kColumnPitch + kFirstColumnX;
    frame.origin.y = firstRowY + row * pitch;
    button->setFrame(frame);
  }
  // The lucky-draw button may just have moved, and the badge does not follow it by itself.
  placeBadge();
}

// The badge keeps to the lucky-draw button's top right corner wherever the grid puts it.
void QVRoomTabMoreInfoPage::placeBadge() {
  auto draw = buttonWithTag(kLuckyDrawTag);
  if (!draw || !hotBadgeImageView_) return;
  auto frame = hotBadgeImageView_->frame();
  // A button from x 100 to 160 and a badge 20 wide give 160 - 20 - 6 = 134.
  frame.origin.x = draw->frame().maxX() - frame.size.width - 6;
  frame.origin.y = draw->frame().origin.y + 4;
  hotBadgeImageView_->setFrame(frame);
}

// ---- Lottery ------------------------------------------------------------------------------------------

void QVRoomTabMoreInfoPage::updateLuckyDrawButton() {
  // Notifications can arrive before the view is loaded; viewDidLoad calls this again.
  if (!isViewLoaded()) return;
  const auto& lottery = RoomActivities::shared().lotteryManager;
  // Without a lottery manager the entrance is hidden, as it is when the lottery is closed.
  if (auto draw = buttonWithTag(kLuckyDrawTag)) draw->setHidden(!(lottery && lottery->isLotteryRoomOpen()));
}

void QVRoomTabMoreInfoPage::updateLuckyDrawBadge() {
  if (!isViewLoaded() || !hotBadgeImageView_) return;
  const auto& lottery = RoomActivities::shared().lotteryManager;
  auto draw = buttonWithTag(kLuckyDrawTag);
  // Reads the button's hidden state, so updateLuckyDrawButton has to run before this when both
  // change.
  const bool shown = draw && !draw->isHidden() && lottery && lottery->isShowBadgeState();
  hotBadgeImageView_->setHidden(!shown);
  placeBadge();
}

void QVRoomTabMoreInfoPage::drawPrizeBtnClick() {
  platform::Analytics::shared().event("openLuckyDrawInRoom", {{"label", "百宝箱内抽奖按钮点击"}});
  if (context_ && context_->members) context_->members->setAllPlayerAudioEnable(false);
  if (auto stack = ScreenHooks::rootNavigationController()) {
    const auto& screens = stack->viewControllers();
    // Searches from the bottom of the stack, so the lowest lottery screen is the one returned to.
    for (size_t i = 0; i < screens.size(); ++i) {
      if (std::dynamic_pointer_cast<DrawForPrizeViewController>(screens[i])) {
        // Back to the lottery screen already open instead of a second one.
        customPopViewControllerWithLevel(static_cast<int64_t>(screens.size() - 1 - i), true);
        return;
      }
    }
  }
  if (!context_ || !context_->router) return;
  if (auto lottery = context_->router->screenFor(LotteryRoute{})) customPushViewController(lottery);
}

// ---- Other buttons ------------------------------------------------------------------------------------

void QVRoomTabMoreInfoPage::onClickRequestSongBtn() {
  platform::Analytics::shared().event("openRequestSongView", {{"label", "点击调出点歌面板"}});
  if (auto d = delegate()) d->onRequestSongBtnClicked();
}

void QVRoomTabMoreInfoPage::onClickRedDiamondBtn() {
  if (auto d = delegate()) d->onRedDiamondBtnClicked();
}

void QVRoomTabMoreInfoPage::onClickRechargeBtn() {
  if (auto d = delegate()) d->onRechargeBtnClicked();
}

void QVRoomTabMoreInfoPage::onClickServiceCenterBtn() {
  if (auto d = delegate()) d->onServiceBtnClicked();
}

void QVRoomTabMoreInfoPage::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  // Any button but the right one leaves the user where they are.
  if (clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  if (auto d = delegate()) d->clickToshowLoginPage();
}

// The page is passed as the prompt's delegate, so the answer is handled in commandAlert.
void QVRoomTabMoreInfoPage::showLoginAlert() {
  showLoginPrompt(std::static_pointer_cast<CommandAlertViewDelegate>(self()), kLoginAlertTag);
}

// ---- Fans list ----------------------------------------------------------------------------------------

void QVRoomTabMoreInfoPage::readFansListFromCache() {
  const std::weak_ptr<QVRoomTabMoreInfoPage> weak = self();
  LiveRoomRequests::sendFansListRequestWithRoomID(
      roomId_, weak,
      [weak](const ResponsePtr& response) {
        auto page = weak.lock();
        if (!page) return;
        auto rows = fansOf(response);
        if (rows.empty()) {
          page->readFansListFromServer();
        } else {
          page->fansListDataArray_ = std::move(rows);
        }
      },
      [weak](const ResponsePtr&) {
        if (auto page = weak.lock()) page->readFansListFromServer();
      },
      true);
}

// A successful reply replaces the stored list even when it is empty, and leaves an open pop
// unchanged. A failure keeps the stored list and switches the pop, if one was made, to its failure
// view.
void QVRoomTabMoreInfoPage::readFansListFromServer() {
  const std::weak_ptr<QVRoomTabMoreInfoPage> weak = self();
  LiveRoomRequests::sendFansListRequestWithRoomID(
      roomId_, weak,
      [weak](const ResponsePtr& response) {
        if (auto page = weak.lock()) page->fansListDataArray_ = fansOf(response);
      },
      [weak](const ResponsePtr&) {
        auto page = weak.lock();
        if (page && page->fansListView_) page->fansListView_->showFailedView();
      },
      false);
}

void QVRoomTabMoreInfoPage::onClickFansListBtn() {
  // Made on the first press and then reused; if the layout did not load, the next press tries
  // again.
  if (!fansListView_) fansListView_ = QVFansListAlertView::fansListAlertViewNib();
  readFansListFromCache();
  if (!fansListView_) return;
  // The pop shows the list as it is now; the read just started is for the next opening.
  fansListView_->setResponseFansListDataArray(fansListDataArray_);
  fansListView_->setDelegate(std::static_pointer_cast<QVFansListAlertViewDelegate>(self()));
  fansListView_->reloadData();
  showFansListView();
}

void QVRoomTabMoreInfoPage::showFansListView() {
  auto room = parentViewController();
  if (!room || !fansListView_) return;
  auto host = room->view();
  auto frame = fansListView_->frame();
  // Starts just below the host's visible area, so that the first animation slides it up.
  frame.origin = ui::Point{0, host->bounds().size.height};
  fansListView_->setFrame(frame);
  auto backdrop = fansListView_->fansListbackgroundView();
  // The backdrop stays invisible during the slide and is shaded only when the pop has arrived.
  if (backdrop) backdrop->setAlpha(0);
  host->addSubview(fansListView_);
  // A pop exactly as tall as the screen rests at kPopRestOffset. A taller one can come out
  // negative and is then put at kPopHighestTop instead.
  double top = ui::Screen::main().bounds().size.height + kPopRestOffset - frame.size.height;
  if (top < 0) top = kPopHighestTop;
  const std::weak_ptr<QVFansListAlertView> pop = fansListView_;
  ui::animate(
      kPopShowSeconds,
      [pop, top] {
        if (auto p = pop.lock()) {
          auto f = p->frame();
          f.origin.y = top;
          p->setFrame(f);
        }
      },
      [pop](bool) {
        auto p = pop.lock();
        auto shade = p ? p->fansListbackgroundView() : nullptr;
        // The pop may have been released during the slide; then there is nothing left to shade.
        if (!shade) return;
        ui::animate(kBackdropShowSeconds, [shade] {
          shade->setBackgroundColor(ui::Color::rgb255(kBackdropGrey, kBackdropGrey, kBackdropGrey));
          shade->setAlpha(kBackdropAlpha);
        });
      });
}

void QVRoomTabMoreInfoPage::tapToDisAppearFansAlertView() {
  if (!fansListView_) return;
  auto backdrop = fansListView_->fansListbackgroundView();
  // The shade goes at once, before the slide down, so it is not seen moving with the pop.
  if (backdrop) backdrop->setAlpha(0);
  auto host = fansListView_->superview();
  // The same position showFansListView starts from; the screen's height stands in when the pop has
  // no superview.
  const double bottom = host ? host->bounds().size.height : ui::Screen::main().bounds().size.height;
  const std::weak_ptr<QVFansListAlertView> pop = fansListView_;
  // The pop stays in the room's view, out of sight below it.
  ui::animate(kPopHideSeconds, [pop, bottom] {
    if (auto p = pop.lock()) {
      auto f = p->frame();
      f.origin.y = bottom;
      p->setFrame(f);
    }
  });
  // Clearing the colour as well lets the next opening fade from clear to grey again.
  if (backdrop) ui::animate(kBackdropHideSeconds, [backdrop] { backdrop->setBackgroundColor(ui::Color::clear()); });
}
