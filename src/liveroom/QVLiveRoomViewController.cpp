/*
 * Builds the live room screen, moves it from room to room and tears it down. make() creates the
 * screen and its components, sets the room on QVLiveManager and starts the requests, often before
 * a view exists; flags such as askingMobileNetwork_ and waitingForRoom_ let
 * qvRoomViewControllerLoadView() show the pending state later. That build makes the panels that
 * are still absent and lines them up in controllerArray_, whose index is the tab number used
 * throughout. switchInPlace() reuses the screen: clean() first, then commentInit(), the view build
 * and the requests, in that order.
 */
#include "liveroom/QVLiveRoomViewController.h"

#include <initializer_list>
#include <utility>

#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomActions.h"
#include "liveroom/LiveRoomMembers.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "liveroom/RoomFollowControl.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "screens/QVSlideSwitchView.h"
#include "screens/ScreenHooks.h"

namespace ui = platform::ui;

namespace {

// Indexed by tab number, so the order has to match kTabLabels and the array filled in buildTabs().
const std::array<const char*, QVLiveRoomViewController::kTabCount> kTabTitles = {"公聊", "私聊", "观众", "百宝箱"};
// The analytics label of "roomTab" per tab.
// The tab strip's title row.
constexpr double kTabStripTitleHeight = 30;
constexpr double kTabTitleFontSize = 15;
// These differ from the visible titles at index 2 and 3: the tab titled "观众" is logged as "房间",
// and "百宝箱" as "粉丝榜". Changing a title does not change what is logged.
const std::array<const char*, QVLiveRoomViewController::kTabCount> kTabLabels = {"公聊", "私聊", "房间", "粉丝榜"};

// No room and a room without an id both give "", the same value takeOverFromPreviousRoom() treats
// as being in no room.
std::string roomIdOf(const std::shared_ptr<QVRoomItem>& item) { return item ? item->roomId.value_or("") : ""; }

}  // namespace

// ---- Creation ------------------------------------------------------------------------------------

QVLiveRoomViewController::QVLiveRoomViewController(std::shared_ptr<QVLiveManager> liveManager,
                                                   std::shared_ptr<LiveRoomScreenServices> services)
    : BaseUIViewController(kLiveRoomLayoutName), liveManager_(std::move(liveManager)), services_(std::move(services)) {}

// Does its own small clean-up instead of calling clean(), because clean() uses self(), and
// shared_from_this() no longer works once the last owner is gone.
QVLiveRoomViewController::~QVLiveRoomViewController() {
  platform::RunLoop::main().cancelPerforms(this);
  if (alertLoginTimer_) alertLoginTimer_->invalidate();
  if (controlTimer_) controlTimer_->invalidate();
  if (rollingView_) {
    rollingView_->stopAnimationText();
    rollingView_->setDelegate({});
  }
}

// Creation has two phases: the components need a shared or weak pointer to the screen, which the
// constructor cannot supply yet. A screen built with the constructor alone has no context_,
// reconnector or gift display.
std::shared_ptr<QVLiveRoomViewController> QVLiveRoomViewController::make(
    const std::shared_ptr<QVRoomItem>& roomItem, const std::optional<std::string>& targetMicUserID,
    std::shared_ptr<QVLiveManager> liveManager, std::shared_ptr<LiveRoomScreenServices> services) {
  if (!liveManager) liveManager = QVLiveManager::manager();
  if (!services) services = makeDefaultLiveRoomScreenServices();
  auto screen = std::make_shared<QVLiveRoomViewController>(std::move(liveManager), std::move(services));
  // Reads the manager back from the screen, since the local pointer was moved from on the line
  // above.
  screen->context_ = std::make_shared<RoomContext>(RoomContext{
      std::make_shared<LiveRoomActions>(screen, screen->liveManager_), std::make_shared<RoomViewModel>(),
      &RoomPanelMaker::shared(), &RoomRouter::shared(), std::make_shared<LiveRoomMembers>(screen->liveManager_)});
  screen->followControl_ = screen->makeFollowControl();
  screen->reconnector_ = screen->makeReconnector();
  screen->chatLines_ = screen->makeChatLines();
  screen->giftDisplay_ = screen->makeGiftDisplay();
  screen->context_->viewModel->loggedIn.set(screen->services_->isLogin());
  screen->targetMicUserID_ = targetMicUserID;
  screen->addNotification();
  // Must run before setCurrentRoomItem(), because it compares the new id with the manager's
  // current one and logs the stay in the old room.
  screen->takeOverFromPreviousRoom(roomIdOf(roomItem));
  screen->setRoom(roomItem);
  screen->liveManager_->setCurrentRoomItem(roomItem, targetMicUserID);
  screen->liveManager_->updateCurrentRoomItem(roomItem, false);
  // Entering a room: its name when the record has none, the user's package gifts afresh (the
  // gift panel reads them) and the room's own requests.
  screen->sendRoomNameRequest();
  screen->services_->sendPackageGiftInfoRequest();
  // No view is loaded at this point, so a mobile network question is just remembered in
  // askingMobileNetwork_ and asked when the view is built.
  screen->startRoomRequests();
  return screen;
}

std::shared_ptr<QVLiveRoomViewController> QVLiveRoomViewController::make(
    const std::shared_ptr<QVRoomItem>& roomItem, const std::optional<std::string>& targetMicUserID, int32_t popLayer,
    std::shared_ptr<QVLiveManager> liveManager, std::shared_ptr<LiveRoomScreenServices> services) {
  auto screen = make(roomItem, targetMicUserID, std::move(liveManager), std::move(services));
  // Set after the room was entered; screens made by the shorter overload keep layer_ at 0.
  screen->layer_ = popLayer;
  return screen;
}

void QVLiveRoomViewController::installAsLiveRoomScreenMaker() {
  ScreenHooks::setLiveRoomScreenMaker(
      [](const std::shared_ptr<QVRoomItem>& room, const std::optional<std::string>& target) {
        return std::static_pointer_cast<ui::ViewController>(make(room, target));
      });
}

// Entering "200" from "100" empties the contacts, logs the stay in "100", closes the players and
// restarts the clock. Entering "200" from no room just starts the clock. Entering "200" again
// changes nothing, so startTime keeps counting from the first entry.
void QVLiveRoomViewController::takeOverFromPreviousRoom(const std::string& newRoomId) {
  const std::string current = liveManager_->currentRoomID();
  if (current == newRoomId) return;  // the same room: the stay goes on
  if (!current.empty()) {
    liveManager_->cleanContactUserlist();
    logStay(current);
    liveManager_->closeAllPlayers();
  }
  // The new room's stay starts now, also after taking over from another room: otherwise the
  // stay logged when this room is left would include the old room's.
  liveManager_->startTime = services_->nowMs();
}

void QVLiveRoomViewController::setRoom(const std::shared_ptr<QVRoomItem>& item) {
  roomItem_ = item;
  publishRoom();
}

// Panels see a copy: the screen's record changes in place (its name, a typed password).
void QVLiveRoomViewController::publishRoom() {
  // Being a copy, it does not follow later edits of roomItem_; publishRoom() has to run again
  // after an edit for panels to see it.
  context_->viewModel->room.set(roomItem_ ? std::make_shared<const QVRoomItem>(*roomItem_) : nullptr);
}

// The part of make() that a switch in place repeats. It leaves the old room's stay and players
// alone, as switchInPlace() has dealt with them, and registers the observers again that clean()
// dropped.
void QVLiveRoomViewController::commentInit(const std::shared_ptr<QVRoomItem>& item,
                                           const std::optional<std::string>& targetMicUserID) {
  setRoom(item);
  addNotification();
  liveManager_->setCurrentRoomItem(item, targetMicUserID);
  liveManager_->updateCurrentRoomItem(item, false);
}

// ---- Layout ---------------------------------------------------------------------------------------

const ui::LayoutBindings& QVLiveRoomViewController::layoutBindings() const {
  using S = QVLiveRoomViewController;
  // Built once and shared by all instances, which works because it holds member pointers and no
  // object. The strings are the names used in the layout file, so a renamed member keeps its
  // string. The gift action needs the cast to pick one of two overloads.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<S>()
          .outlet("viewMainBackground", &S::viewMainBackground_)
          .outlet("viewMediaBackground", &S::viewMediaBackground_)
          .outlet("viewTopControlBackground", &S::viewTopControlBackground_)
          .outlet("viewUserinfoOnMicBackground", &S::viewUserinfoOnMicBackground_)
          .outlet("viewChatBackground", &S::viewChatBackground_)
          .outlet("worldGiftInfoBackgroundView", &S::worldGiftInfoBackgroundView_)
          .outlet("worldGiftInfoBackground", &S::worldGiftInfoBackground_)
          .outlet("buttonBack", &S::buttonBack_)
          .outlet("buttonShutDown", &S::buttonShutDown_)
          .outlet("followRoomButton", &S::followRoomButton_)
          .outlet("roomNameLabel", &S::roomNameLabel_)
          .outlet("privateNewMessageAlertView", &S::privateNewMessageAlertView_)
          .outlet("viewBottomControlBackground", &S::viewBottomControlBackground_)
          .action("onClickedBackButton:", &S::onClickedBackButton)
          .action("onClickedShutdownButton:", &S::onClickedShutdownButton)
          .action("onClickedGiftButton:", static_cast<void (S::*)(ui::Control&)>(&S::onClickedGiftButton))
          .action("onClickedInputButton:", &S::onClickedInputButton)
          // Follow button and lottery badge.
          .outlet("hotImageView", &S::hotImageView_)
          .action("onClickedRoomFollowButton:", &S::onClickedRoomFollowButton);
  return table;
}

// ---- View lifecycle ---------------------------------------------------------------------------------

void QVLiveRoomViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  qvRoomViewControllerLoadView();
  setHotBadgeImageViewShowState();

  loadNimbleGiftViewController();
}

void QVLiveRoomViewController::viewDidUnload() {
  // The children made by the next build replace these; the video area goes with that build.
  for (const auto& child : std::initializer_list<std::shared_ptr<ui::ViewController>>{
           chatViewController_, roomTabMoreInfoViewController_, roomInfoLiteViewController_,
           anchorInfoDisplayViewController_, publicChatWebViewController_, privateChatWebViewController_,
           giftViewController_}) {
    // Without this the parent would go on holding the old panels next to those of the next build.
    if (child) child->removeFromParentViewController();
  }
  viewMainBackground_.reset();
  viewMediaBackground_.reset();
  viewTopControlBackground_.reset();
  viewUserinfoOnMicBackground_.reset();
  viewChatBackground_.reset();
  viewBottomControlBackground_.reset();
  buttonBack_.reset();
  buttonShutDown_.reset();
  // The null pointers matter: qvRoomViewControllerLoadView() makes a panel when its member is
  // empty, so one left set here would not be rebuilt.
  chatViewController_.reset();
  roomTabMoreInfoViewController_.reset();
  roomInfoLiteViewController_.reset();
  anchorInfoDisplayViewController_.reset();
  publicChatWebViewController_.reset();
  privateChatWebViewController_.reset();
  giftViewController_.reset();
  giftDisplay_->dropViews();
  // The array owns its panels too; left filled, it would keep them alive after the members above
  // were reset.
  controllerArray_ = {};
  BaseUIViewController::viewDidUnload();
}

// Runs at view load and again on a switch in place. The null checks make it repeatable: panels
// that exist are kept, while the video area, the chat line attachment and the tab strip are set up
// anew on each run.
void QVLiveRoomViewController::qvRoomViewControllerLoadView() {
  initViews();
  auto& makers = *context_->panels;
  // A panel whose maker is missing is left out; the tab strip shows an empty page for a tab.
  if (!roomInfoLiteViewController_) {
    roomInfoLiteViewController_ = makePanel(makers.roomInfoTab, context_);
    if (roomInfoLiteViewController_) {
      roomInfoLiteViewController_->setDelegate(weakSelf());
      addChildViewController(roomInfoLiteViewController_);
      // The follow state may be known already (a guest's at once).
      loadLiteRoomControllerFollowRoomBtnType();
    }
  }
  if (!privateChatWebViewController_) {
    // The last argument picks the board: false for the private one, true for the public one below.
    privateChatWebViewController_ = makePanel(makers.chatBoard, context_, false);
    if (privateChatWebViewController_) {
      privateChatWebViewController_->setDelegate(weakSelf());
      addChildViewController(privateChatWebViewController_);
    }
  }
  if (!publicChatWebViewController_) {
    publicChatWebViewController_ = makePanel(makers.chatBoard, context_, true);
    if (publicChatWebViewController_) {
      publicChatWebViewController_->setDelegate(weakSelf());
      addChildViewController(publicChatWebViewController_);
    }
  }
  // Held weakly, so it does not keep the board alive after an unload. buildTabs() selects tab 0 at
  // the end and normally sets the same board again.
  selectedViewController_ = publicChatWebViewController_;
  // The room's requests started when the room was set; the view shows where they stand.
  if (askingMobileNetwork_) showEnterLiveRoomIn3GModeAlert();
  if (waitingForRoom_) showWaitingIndicator();
  if (roomNameLabel_) roomNameLabel_->setText(roomItem_ ? roomItem_->roomName.value_or("") : "");
  if (!anchorInfoDisplayViewController_) {
    anchorInfoDisplayViewController_ = makePanel(makers.anchorStrip, context_, roomItem_);
    if (anchorInfoDisplayViewController_) {
      anchorInfoDisplayViewController_->setDelegate(weakSelf());
      if (viewUserinfoOnMicBackground_) {
        // Uses the container's bounds and not its frame, since the strip is placed in the
        // container's own coordinates.
        anchorInfoDisplayViewController_->view()->setFrame(viewUserinfoOnMicBackground_->bounds());
        viewUserinfoOnMicBackground_->addSubview(anchorInfoDisplayViewController_->view());
      }
      addChildViewController(anchorInfoDisplayViewController_);
    }
  }
  // Both boards have to be made by now; one whose maker is missing is passed as null.
  chatLines_->attach(publicChatWebViewController_, privateChatWebViewController_, privateNewMessageAlertView_);
  platform::NotificationCenter::defaultCenter().post(QVLivePlayerHasStartedNotificationName);
  if (!roomTabMoreInfoViewController_) {
    roomTabMoreInfoViewController_ = makePanel(makers.moreTab, context_, roomIdOf(roomItem_));
    if (roomTabMoreInfoViewController_) {
      roomTabMoreInfoViewController_->setDelegate(weakSelf());
      addChildViewController(roomTabMoreInfoViewController_);
    }
  }
  // Comes last because buildTabs() copies the panel pointers; a panel made afterwards would not
  // appear in its tab.
  buildTabs();
}

void QVLiveRoomViewController::initViews() {
  followControl_->attach(followRoomButton_, viewUserinfoOnMicBackground_);
  drawShadows();
  addMediaPlayerView();
}

void QVLiveRoomViewController::buildTabs() {
  // The order is the tab number: 0 public chat, 1 private chat, 2 audience, 3 more.
  // tabSelectedWithIndex() relies on it with fixed indexes. An entry may be null when its panel
  // has no maker.
  controllerArray_ = {publicChatWebViewController_, privateChatWebViewController_, roomInfoLiteViewController_,
                      roomTabMoreInfoViewController_};
  creatSlideSwitchViewWithTitleArray({kTabTitles.begin(), kTabTitles.end()});
}

void QVLiveRoomViewController::creatSlideSwitchViewWithTitleArray(const std::vector<std::string>& titles) {
  if (slideSwitchView_) {
    // The delegate is cleared first so the outgoing strip cannot call back into the screen while
    // it is being replaced.
    slideSwitchView_->setSlideSwitchViewDelegate({});
    slideSwitchView_->removeFromSuperview();
    slideSwitchView_.reset();
  }
  // Without the chat area there is no strip, and no tab gets selected either.
  if (!viewChatBackground_) return;
  slideSwitchView_ = QVSlideSwitchView::withFrame(viewChatBackground_->bounds());
  // Colour parts run from 0 to 1, so 41 becomes about 0.16. The divisor has to stay a
  // floating-point number: 41 / 255 in integers is 0.
  slideSwitchView_->topScrollView()->setBackgroundColor(ui::Color{41 / 255.0, 43 / 255.0, 45 / 255.0, 1});
  viewChatBackground_->addSubview(slideSwitchView_);
  // The new strip was added on top of its siblings, so the private message badge, the lottery
  // badge and the screen's own buttons are raised above it again.
  if (privateNewMessageAlertView_) viewChatBackground_->bringSubviewToFront(privateNewMessageAlertView_.get());
  if (hotImageView_) viewChatBackground_->bringSubviewToFront(hotImageView_.get());
  raiseOwnButtons();
  slideSwitchView_->setTitleArray(titles);
  slideSwitchView_->setTabItemSelectedColor(ui::Color{244 / 255.0, 244 / 255.0, 245 / 255.0, 1});
  slideSwitchView_->setTabItemNormalColor(ui::Color{203 / 255.0, 203 / 255.0, 204 / 255.0, 1});
  if (auto mark = ui::Image::named("common_NavBar_selected.png")) {
    slideSwitchView_->setShadowImage(mark->stretchable(59, 2));
  }
  slideSwitchView_->setSlideSwitchViewDelegate(
      std::static_pointer_cast<QVSlideSwitchViewDelegate>(std::static_pointer_cast<QVLiveRoomViewController>(self())));
  slideSwitchView_->setTopScrollHeight(kTabStripTitleHeight);
  slideSwitchView_->setTitleFontSize(kTabTitleFontSize);
  // Titles, colours, delegate and sizes are set before this call, so that they are in place when
  // the strip is built.
  slideSwitchView_->buildUI();
  slideSwitchView_->setEnableCircularScroll(true);
  // A rebuilt strip always starts on the public chat. This goes through the ordinary selection, so
  // it also logs a "roomTab" event for every build.
  tabSelectedWithIndex(0);
}

// Counts the fixed tabs, not the panels that exist; a missing one is answered with null in
// viewOfTab().
std::size_t QVLiveRoomViewController::numberOfTab(QVSlideSwitchView& /*view*/) { return kTabCount; }

std::shared_ptr<ui::ViewController> QVLiveRoomViewController::viewOfTab(QVSlideSwitchView& /*view*/,
                                                                        std::size_t index) {
  return viewOfTab(static_cast<int>(index));
}

void QVLiveRoomViewController::didselectTab(QVSlideSwitchView& /*view*/, std::size_t index) {
  tabSelectedWithIndex(static_cast<int>(index));
}

// Raises the page among its siblings if its view is loaded, then repeats the whole selection.
// Tapping the audience tab again therefore reloads the room info.
void QVLiveRoomViewController::didselectSameTab(QVSlideSwitchView& /*view*/, std::size_t index) {
  const auto child = viewOfTab(static_cast<int>(index));
  if (child && child->isViewLoaded()) {
    if (auto parent = child->view()->superview()) parent->bringSubviewToFront(child->view().get());
  }
  tabSelectedWithIndex(static_cast<int>(index));
}

void QVLiveRoomViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // Paired with viewWillDisappear(), which turns dragging back on and shows the status bar again;
  // a change to one side needs the other.
  setNavigationControllerDragEnabled(false);
  ui::Application::shared().setStatusBarHidden(true, ui::StatusBarAnimation::Slide);
}

void QVLiveRoomViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  // Set before the alert and layout calls below, so they already find the screen marked as
  // visible.
  isVisible_ = true;
  startRollingViewAnimation();
  // The display stays on in the room until it is cleaned up.
  ui::Application::shared().setIdleTimerDisabled(true);
  alertToLoginAfterOneMinit();
  showGuestLoginLimitedAlertIfNeeded();
  loadChatViewController();
  // Follows loadChatViewController() because the tab strip's height depends on the docked chat
  // input.
  setSegmentContentHolderViewFrame();
  showIsVisibleQVAlertView();
}

void QVLiveRoomViewController::viewWillDisappear(bool animated) {
  BaseUIViewController::viewWillDisappear(animated);
  setNavigationControllerDragEnabled(true);
  isVisible_ = false;
  // Ends the login reminder started in viewDidAppear(), so it does not come up over another
  // screen. The idle timer is left as it is; clean() restores it.
  cleanAlertLoginView();
  ui::Application::shared().setStatusBarHidden(false, ui::StatusBarAnimation::Slide);
}

// ---- Mobile network and loading -------------------------------------------------------------------

bool QVLiveRoomViewController::need3GModeAlert() const {
  // Asks on a mobile connection that has not been allowed yet. Any other status, no connection
  // included, goes straight on to the requests.
  return !liveManager_->allowEnterRoomIn3GMode && services_->reachabilityStatus() == LiveRoomScreenServices::kMobile;
}

void QVLiveRoomViewController::showEnterLiveRoomIn3GModeAlert() {
  // The tag is what identifies this question among the room's alerts when its answer comes in.
  showAlert("您使用的是运营商网络，将会耗费流量，是否继续", std::nullopt, 0, kMobileNetworkAlert);
}

// Once per room, when the room is set (made, or switched in place): views built again after a
// memory warning do not enter the room again.
void QVLiveRoomViewController::startRoomRequests() {
  // Either the requests go out now or the question is left open; in the second case this method
  // sends nothing, and entering waits for initRequests() to be called.
  if (!need3GModeAlert()) {
    initRequests();
    return;
  }
  // The user is asked first, over the room's view (now, or when it loads).
  askingMobileNetwork_ = true;
  if (isViewLoaded()) showEnterLiveRoomIn3GModeAlert();
}

void QVLiveRoomViewController::initRequests() {
  sendCasAddrRequest();
  sendRoomInfoRequest();
  followControl_->sendFollowRoomStatusRequest();
  // Shown now, or by the view when it loads.
  waitingForRoom_ = true;
  showWaitingIndicator();
  RoomActivities::shared().activityManager->dealActivityDataRequestType(0, "room");
}

// ---- Tabs -------------------------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> QVLiveRoomViewController::viewOfTab(int index) const {
  // Guards the array access: -1 and 4 give null. An index in range can give null as well, when
  // that panel was not made.
  if (index < 0 || index >= kTabCount) return nullptr;
  return controllerArray_[static_cast<size_t>(index)];
}

bool QVLiveRoomViewController::isSelectedViewController(const std::shared_ptr<ui::ViewController>& child) const {
  // The null check on child is needed: once the selected panel is gone, lock() returns null, and a
  // null child would otherwise count as selected.
  return child && child == selectedViewController_.lock();
}

// The one path for a tab change, whether from a tap or from a rebuilt strip. It records the
// selection in selectedTab_, the view model and selectedViewController_ first, then adjusts the
// controls around the strip to it.
void QVLiveRoomViewController::tabSelectedWithIndex(int index) {
  if (index < 0 || index >= kTabCount) return;
  platform::Analytics::shared().event("roomTab", {{"label", kTabLabels[static_cast<size_t>(index)]}});
  selectedTab_ = index;
  // The cast holds as long as RoomTab's values follow the same order as controllerArray_.
  context_->viewModel->selectedTab.set(static_cast<RoomTab>(index));
  selectedViewController_ = controllerArray_[static_cast<size_t>(index)];
  // Opening the private chat counts as having seen its messages, so the badge is hidden.
  if (index == 1) loadNewMessageAlertViewWithHidden(true);
  if (index == 2 && roomInfoLiteViewController_) {
    loadLiteRoomControllerFollowRoomBtnType();
    roomInfoLiteViewController_->loadRoomInfo();
  }
  showNimbleGiftButtonForTab(index);
  showBottomBarForTab(index);
  // Tabs 2 and 3 have the bottom bar in place of the docked chat input, so the strip is laid out
  // again once the bar has been updated.
  if (index >= 2) setSegmentContentHolderViewFrame();
  loadChatPannelDisplay();
  if (chatViewController_) chatViewController_->cancelVoiceInput();
}

// ---- In-place switch --------------------------------------------------------------------------------

void QVLiveRoomViewController::loadingPushNotificationRoomItem(const std::shared_ptr<QVRoomItem>& item) {
  // Checked before anything is touched: switching to a record without an id would clean up the
  // present room with nothing to enter.
  if (!item || item->roomId.value_or("").empty()) return;
  switchInPlace(item);
}

void QVLiveRoomViewController::loadingServiceCenterRoom() {
  auto item = std::make_shared<QVRoomItem>();
  item->roomId = kServiceRoomId;
  item->roomName = kServiceRoomName;
  switchInPlace(item);
}

void QVLiveRoomViewController::switchInPlace(const std::shared_ptr<QVRoomItem>& item) {
  // Read before commentInit() puts the new room on the manager; afterwards the old id could not be
  // logged.
  const std::string previous = liveManager_->currentRoomID();
  clean();
  liveManager_->closeAllPlayers();
  liveManager_->cleanContactUserlist();
  // The old room's stay ends here and the new room's starts, as when a screen takes over.
  if (previous != roomIdOf(item)) {
    // Has to come before startTime is overwritten. Switching to the same id skips the block, so
    // the stay runs on although the players are closed and the view is built again.
    if (!previous.empty()) logStay(previous);
    liveManager_->startTime = services_->nowMs();
  }
  commentInit(item, std::nullopt);
  // clean() let the display sleep again; the screen is still in view.
  if (isVisible_) ui::Application::shared().setIdleTimerDisabled(true);
  // The view is built before the requests start. The other way round, a mobile network question
  // raised by startRoomRequests() would be shown there and a second time by the build.
  qvRoomViewControllerLoadView();
  startRoomRequests();
  hideChatPannelWithDisplayType(ChatPanelDisplay::kDocked);
}

void QVLiveRoomViewController::scrollVideoToValidMicUser() {
  if (liveManager_->alreadyScrollToValidUserWhenFirstEnter()) return;
  // Set before the checks, so there is one attempt even if nobody is on a microphone yet or a
  // target user was asked for.
  liveManager_->setAlreadyScrollToValidUserWhenFirstEnter(true);
  const auto mics = liveManager_->getValidMicList();
  if (mics.empty() || liveManager_->getTargetUserId()) return;
  // 3 stands for "none found", as positions 0 to 2 are accepted. Microphones 2 and 1 give 1 and
  // the video moves to page 1; a lone microphone 3 leaves the value at 3 and nothing moves.
  int32_t smallest = 3;
  for (const auto& mic : mics) smallest = std::min<int32_t>(smallest, mic->micIndex);
  if (smallest >= 3) return;
  liveManager_->setCurrentMicIndex(smallest);
  if (mediaViewController_) mediaViewController_->scrollToPage(smallest, false);
}

// ---- Clean-up ------------------------------------------------------------------------------------------

void QVLiveRoomViewController::clean() {
  // Stops the room's activity but keeps the panels, the views and roomItem_, so switchInPlace()
  // can go on using the screen. Observers are dropped first, so that what the following steps set
  // off is not handled as an event of the old room.
  observers_.clear();
  mediaObservers_.clear();
  reopenObserver_ = {};
  followControl_->stop();
  reconnector_->stop();
  askingMobileNetwork_ = false;
  ui::Application::shared().setIdleTimerDisabled(false);
  // self() needs a living shared owner, so clean() cannot be called from the destructor or the
  // constructor.
  services_->cancelRequests(self());
  platform::RunLoop::main().cancelPerforms(this);
  cleanAlertLoginView();
  invalidateControlTimerIfNeeded();
  giftDisplay_->stop();
  releaseRollingView();
  chatLines_->stop();
}
