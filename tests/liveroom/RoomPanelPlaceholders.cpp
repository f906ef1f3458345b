/*
 * Supplies the recording test doubles for the live room's panels and for the screens opened from
 * it. resetRoomPanelsToPlaceholders fills the shared RoomPanelMaker and RoomRouter with lambdas
 * that build these doubles, so code asking either one for a panel or screen gets a double. The
 * doubles append strings to the calls list inherited from PanelPlaceholder, which a test reads
 * directly or through count. Gift flights, prompt bars, flower animations and panel slides end
 * inside the call that starts them, so their callbacks run before that call returns.
 */
#include "RoomPanelPlaceholders.h"

#include <algorithm>

#include "dataservice/UserItem.h"
#include "platform/ui/Label.h"
#include "screens/ComingSoonScreen.h"

namespace ui = platform::ui;

// Matches the whole recorded string, arguments included: after "loadJsData(5)" and
// "loadJsData(6)", asking for "loadJsData(5)" gives 1 and asking for "loadJsData" gives 0.
size_t PanelPlaceholder::count(const std::string& call) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// Adds a new label on each call, so call it once per view. It is static because the prompt bar, a
// view with no controller, needs it too.
void PanelPlaceholder::drawLabelledBox(const std::shared_ptr<ui::View>& view, const std::string& label) {
  // Dark grey, a little lighter than the room's background, so each panel's place shows.
  view->setBackgroundColor(ui::Color{0.25, 0.25, 0.27, 1});
  auto text = std::make_shared<ui::Label>(view->bounds());
  // The label takes the view's bounds as they are now; the flexible mask lets it follow later
  // frame changes, such as those made by switchDisplayType.
  text->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  text->setText(label);
  text->setTextColor(ui::Color{0.8, 0.8, 0.8, 1});
  text->setFont(ui::Font::systemFont(13));
  text->setTextAlignment(ui::TextAlignment::Center);
  view->addSubview(text);
}

void PlaceholderChatViewController::viewDidLoad() { drawLabelledBox(view(), "chat input"); }

// Places the box against the bottom edge of its superview. In a parent 600 high, docked gives y
// 524 and height 76, opened for typing gives y 384 and height 216, and out of sight gives y 600
// with the docked height, just below the edge.
void PlaceholderChatViewController::switchDisplayType(ChatPanelDisplay type) {
  record("switchDisplayType(" + std::to_string(static_cast<int>(type)) + ")");
  // Heights of the docked input line and of the opened panel.
  constexpr double kDockedHeight = 76;
  constexpr double kOpenedHeight = 216;
  // The call is already recorded, so a panel not yet loaded or not yet in a superview still shows
  // it in calls; there is just nothing to place.
  if (!isViewLoaded()) return;
  const auto parent = view()->superview();
  if (!parent) return;
  const double parentHeight = parent->bounds().height();
  const double height = type == ChatPanelDisplay::kOpenedForTyping ? kOpenedHeight : kDockedHeight;
  const double y = type == ChatPanelDisplay::kOutOfSight ? parentHeight : parentHeight - height;
  view()->setFrame(ui::Rect{0, y, parent->bounds().width(), height});
}

void PlaceholderChatBoard::viewDidLoad() { drawLabelledBox(view(), isPublicBoard ? "public chat" : "private chat"); }

// calls gets only the notice's number. The full line goes to lines, in the same order, for tests
// that check more than the type.
bool PlaceholderChatBoard::loadJsData(const ChatBoardLine& line) {
  record("loadJsData(" + std::to_string(static_cast<int32_t>(line.notice)) + ")");
  lines.push_back(line);
  return true;
}

void PlaceholderAnchorStrip::viewDidLoad() { drawLabelledBox(view(), "performer strip"); }
void PlaceholderRoomInfoTab::viewDidLoad() { drawLabelledBox(view(), "audience"); }
void PlaceholderMoreTab::viewDidLoad() { drawLabelledBox(view(), "more"); }
void PlaceholderGiftPanel::viewDidLoad() { drawLabelledBox(view(), "gifts"); }
// Pushed screens: a page with a top bar and a way back, not a bare box.
void PlaceholderScreen::viewDidLoad() { ComingSoonScreen::buildPage(*this, label); }
void PlaceholderRemindLogin::viewDidLoad() { ComingSoonScreen::buildPage(*this, "登录"); }
void PlaceholderDrawForPrize::viewDidLoad() { ComingSoonScreen::buildPage(*this, "抽奖"); }

// Records type, then count: type 2 with count 5 gives "addAnimationWithItem(2,5)". The whole item
// is kept in items, which cancelAllAnimation does not empty.
void PlaceholderAnimationPlayManager::addAnimationWithItem(const PlayItem& item) {
  record("addAnimationWithItem(" + std::to_string(item.aType) + "," + std::to_string(item.aCount) + ")");
  items.push_back(item);
}

void PlaceholderUserGiftAnimationView::playAnimationWithGiftIconPath(const std::string& path,
                                                                     std::function<void()> completed) {
  record("playAnimationWithGiftIconPath(" + path + ")");
  // Runs before this method returns, so the caller must have its state ready beforehand. The check
  // is needed because calling an empty std::function throws.
  if (completed) completed();
}

// Voice input, song requests, user pop-up and the "more" tab.
namespace {
// A null user becomes "(none)", which keeps it apart from a user whose ID is empty.
std::string userIdOf(const std::shared_ptr<const UserItem>& user) {
  return user ? user->userID : std::string("(none)");
}
}  // namespace

void PlaceholderChatViewController::loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) {
  record("loadSelectedUserItem(" + userIdOf(user) + ")");
}

void PlaceholderGiftPanel::loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) {
  record("loadSelectedUserItem(" + userIdOf(user) + ")");
}

void PlaceholderRequestSongSheet::viewDidLoad() { drawLabelledBox(view(), "song requests"); }

void PlaceholderRequestSongSheet::attachWithAnimationToHolderView(const std::shared_ptr<ui::View>& holder) {
  record("attachWithAnimationToHolderView");
  if (!holder) return;
  // The holder's bounds, not its frame, because the sheet becomes its subview and is placed in the
  // holder's own coordinates. A null holder leaves only the record.
  view()->setFrame(holder->bounds());
  holder->addSubview(view());
}

// ---- Gift panel delegate, quick gift, flowers and prompt bar ---------------------------------------

void PlaceholderGiftPanel::animationContentViewWithVisibility(bool visible) {
  record(std::string("animationContentViewWithVisibility(") + (visible ? "1" : "0") + ")");
  // The delegate is held weakly; once it is gone, only the record is made. Otherwise it is called
  // back before this method returns.
  if (auto delegate = delegate_.lock()) delegate->giftViewAnimationDifFinished(visible);
}

void PlaceholderAnimationPlayManager::createRootContainerView(const std::shared_ptr<ui::View>& container,
                                                              const std::shared_ptr<PromptBarView>& bar,
                                                              ui::Point begin, ui::Point end) {
  // Drops the fraction, so records hold whole numbers: 12.9 is written as 12.
  const auto number = [](double v) { return std::to_string(static_cast<int>(v)); };
  record("createRootContainerView(" + number(begin.x) + "," + number(begin.y) + "->" + number(end.x) + "," +
         number(end.y) + ")");
  // Bars pile up and are kept alive here, one entry per call, while barContainer follows only the
  // latest container and does not own it.
  bars.push_back(bar);
  barContainer = container;
}

void PlaceholderNimbleGiftPanel::viewDidLoad() { drawLabelledBox(view(), "quick gift"); }

void PlaceholderNimbleGiftPanel::setDelegate_QVGift(std::weak_ptr<QVGiftViewController> panel) {
  record("setDelegate_QVGift");
  // Held weakly, so this panel does not keep the gift panel alive; a test has to lock it before
  // use.
  giftPanel = std::move(panel);
}

void PlaceholderFlowerSendPanel::viewDidLoad() { drawLabelledBox(view(), "flowers"); }

void PlaceholderFlowerSendPanel::hidenFlowerView() {
  record("hidenFlowerView");
  // The box is hidden, not removed, so showFlowerView only has to clear the flag.
  view()->setHidden(true);
}

void PlaceholderFlowerSendPanel::showFlowerView() {
  record("showFlowerView");
  view()->setHidden(false);
}

void PlaceholderFlowerImageView::startAnimating() {
  record("startAnimating");
  // Superview, frame and alpha are noted before the view is removed, since afterwards it has no
  // superview to note. The delegate is told last and so finds the view already gone.
  startedIn = superview();
  startFrame = frame();
  startAlpha = alpha();
  removeFromSuperview();
  if (auto delegate = delegate_.lock()) delegate->flowerAnimationDidFinished();
}

void PlaceholderPromptBar::playPromptAnimationWithSrcUserName(const std::string& name, int32_t count,
                                                              const std::string& giftIcon,
                                                              std::function<void(bool)> completion) {
  record("playPrompt(" + name + "," + std::to_string(count) + "," + giftIcon + ")");
  // Reports success at once, so whatever the caller does on completion happens within its own
  // call.
  if (completion) completion(true);
}

namespace {

// Each maker builds a new double per call, so every panel starts with an empty calls list.
RoomPanelMaker panelPlaceholders() {
  RoomPanelMaker m;
  m.chatPanel = [](const RoomContextPtr&) { return std::make_shared<PlaceholderChatViewController>(); };
  m.chatBoard = [](const RoomContextPtr&, bool isPublic) { return std::make_shared<PlaceholderChatBoard>(isPublic); };
  m.anchorStrip = [](const RoomContextPtr&, const std::shared_ptr<QVRoomItem>&) {
    return std::make_shared<PlaceholderAnchorStrip>();
  };
  m.roomInfoTab = [](const RoomContextPtr&) { return std::make_shared<PlaceholderRoomInfoTab>(); };
  m.moreTab = [](const RoomContextPtr&, const std::string&) { return std::make_shared<PlaceholderMoreTab>(); };
  m.giftPanel = [](const RoomContextPtr&) { return std::make_shared<PlaceholderGiftPanel>(); };
  m.animationPlayManager = [](const std::shared_ptr<ui::View>&, const std::shared_ptr<ui::View>&) {
    return std::make_shared<PlaceholderAnimationPlayManager>();
  };
  m.userGiftAnimationView = [](const ui::Rect& frame) {
    return std::make_shared<PlaceholderUserGiftAnimationView>(frame);
  };
  m.requestSongSheet = [](const RoomContextPtr&) { return std::make_shared<PlaceholderRequestSongSheet>(); };
  m.nimbleGiftPanel = [](const RoomContextPtr&) { return std::make_shared<PlaceholderNimbleGiftPanel>(); };
  m.flowerSendPanel = [](const RoomContextPtr&) { return std::make_shared<PlaceholderFlowerSendPanel>(); };
  m.flowerImageView = [](const ui::ImageRef& image, ui::Size size) {
    auto view = std::make_shared<PlaceholderFlowerImageView>(ui::Rect{0, 0, size.width, size.height});
    // The image itself is not kept, only whether there was one. This is the view's first record,
    // ahead of "startAnimating".
    view->record(image ? "image" : "no image");
    return view;
  };
  m.promptBar = [] {
    // About the size of the real bar: a line across the board.
    constexpr double kBarWidth = 300;
    constexpr double kBarHeight = 30;
    auto bar = std::make_shared<PlaceholderPromptBar>(ui::Rect{0, 0, kBarWidth, kBarHeight});
    // The bar is a plain view without viewDidLoad, so its box is drawn here.
    PanelPlaceholder::drawLabelledBox(bar, "prompt bar");
    return bar;
  };
  return m;
}

RoomRouter routePlaceholders() {
  RoomRouter r;
  r.login = [](const LoginRoute& route) {
    auto hub = std::make_shared<PlaceholderRemindLogin>(route.pushType);
    hub->setDelegate(route.delegate);
    return hub;
  };
  // Tests read the route back from parameters by position: room ID, anchor IDs, then the page as a
  // number.
  r.vipCenter = [](const VipCenterRoute& route) {
    return std::make_shared<PlaceholderScreen>(
        "VIP", std::vector<std::string>{route.roomId, route.anchorIds, std::to_string(static_cast<int>(route.page))});
  };
  r.lottery = [](const LotteryRoute&) { return std::make_shared<PlaceholderDrawForPrize>(); };
  // The label tells the entry: the mode chooser has its own, and any other entry gets "recharge
  // IAP". A missing amount becomes an empty string, so parameters has three items either way.
  r.recharge = [](const RechargeRoute& route) {
    return std::make_shared<PlaceholderScreen>(
        route.entry == RechargeRoute::Entry::kModeChooser ? "recharge mode" : "recharge IAP",
        std::vector<std::string>{route.roomId, route.anchorIds, route.amount.value_or("")});
  };
  r.registration = [](const RegisterRoute& route) {
    return std::make_shared<PlaceholderScreen>("register",
                                               std::vector<std::string>{std::to_string(route.enterLocationType)});
  };
  r.webPage = [](const WebPageRoute& route) {
    return std::make_shared<PlaceholderScreen>("web page", std::vector<std::string>{route.url});
  };
  return r;
}

}  // namespace

// Replaces both shared objects whole, so makers a test has set itself are lost; call this before
// setting them. Doubles already built are not affected.
void resetRoomPanelsToPlaceholders() {
  RoomPanelMaker::shared() = panelPlaceholders();
  RoomRouter::shared() = routePlaceholders();
}
