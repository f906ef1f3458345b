/*
 * Runs the lottery page as a hub between the prize board, two list pages and the shared
 * LuckyDrawManager. Loading builds the board, the segment bar and the first list inside one scroll
 * view; each appearance asks the manager for fresh data and restarts the music. Login,
 * registration and recharge notifications leave a type in infoType_, which the next init request
 * carries. Replies flow back through the manager's fields into the board, while the board, the
 * bar, the pages and the win view call back through delegate methods. A draw switches drag-back
 * off, and its failure or the end of the win view switches it on again.
 */
#include "activities/lottery/LotteryScreen.h"

#include "activities/lottery/LuckyDrawManager.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Screen.h"
#include "roomkit/RoomRouter.h"

namespace ui = platform::ui;

namespace {

constexpr char kPromptTitle[] = "提示";
constexpr char kDrawNow[] = "立即抽奖";
constexpr char kOpenRedDiamond[] = "开通红钻";
constexpr char kRulesTitle[] = "抽奖规则";
// The registration page opened from the lottery.
constexpr int32_t kRegisterFromLottery = 3;
constexpr ui::Color kSeparatorColour = ui::Color::rgb255(233, 233, 233);

// What sets the type of the next lottery init: recharges, a login and a registration.
struct PendingType {
  const char* notification;
  int32_t type;
};
// The recharge notifications share one type. The handlers only store it, so if several arrive
// before the next init request, the last one decides what is sent.
constexpr PendingType kPendingTypes[] = {
    {"kRechargeRedDiamondSuccessNotification", LuckyDrawManager::kInitAfterRecharge},
    {"KRechargeSuccessNotification", LuckyDrawManager::kInitAfterRecharge},
    {"kAliPayRechargeInModePageSuccessNotification", LuckyDrawManager::kInitAfterRecharge},
    {"kAlipayRechargeFinishedNotification", LuckyDrawManager::kInitAfterRecharge},
    {"LoginSuccessFromDrawView", LuckyDrawManager::kInitAfterLogin},
    {"RegisterSuccessFromDrawPrizeView", LuckyDrawManager::kInitAfterRegistration},
};

bool isLogin() { return UserManager::shareUserManager().isLogin(); }

}  // namespace

// The observers are added here and not in the constructor because bindWeak needs a shared_ptr that
// already owns the screen. The weak binding also keeps the notification centre from holding the
// screen alive.
std::shared_ptr<LotteryScreen> LotteryScreen::make(std::shared_ptr<LuckyDrawManager> manager) {
  auto screen = std::make_shared<LotteryScreen>(std::move(manager));
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const auto& pending : kPendingTypes) {
    // A plain copy of the number, so the handler does not depend on the loop variable.
    const int32_t type = pending.type;
    screen->observers_.push_back(center.observe(
        pending.notification, nullptr,
        platform::bindWeak(screen, [type](LotteryScreen& s, const platform::Notification&) { s.infoType_ = type; })));
  }
  return screen;
}

LotteryScreen::LotteryScreen(std::shared_ptr<LuckyDrawManager> manager)
    : DrawForPrizeViewController(kLayoutName), manager_(std::move(manager)) {}

// The board's pending steps and lights go with it; the music stops with its player.
LotteryScreen::~LotteryScreen() {
  if (bgSoundPlayer_) bgSoundPlayer_->stop();
}

const ui::LayoutBindings& LotteryScreen::layoutBindings() const {
  using S = LotteryScreen;
  // Built once on first use and then shared by every instance; the base class's bindings are
  // included, so its outlets and actions keep working beside the ones added here.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("bgScrollView", &S::bgScrollView)
                                              .action("goback:", &S::backAction)
                                              .action("luckyDrawRulesButtonOnCliked:", &S::rulesAction);
  return table;
}

// The order matters: the prize list has to be there before initBaseData hands it to the board, and
// the init request comes after it because initBaseData clears infoType_. The bar and the first
// page go in last, below the board.
void LotteryScreen::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  prizeItemArr_ = manager_->goodsList();
  initBaseData();
  luckyDrawActivityInit();
  createSegmentButton();
  showWinBroadcastPage();
}

// Also runs on return from a pushed page, so a login or recharge made there is picked up by this
// request, with the type its notification left behind.
void LotteryScreen::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  requestBaseDataAgainAtAnyOtherTime();
  playLotteryBGSound();
}

// The list page controllers are deliberately not dropped here. When the view is built again,
// showPage sees that their views do not sit in the new scroll view and adds them there.
void LotteryScreen::viewDidUnload() {
  bgScrollView = nullptr;
  prizeView_ = nullptr;
  segmentButton_ = nullptr;
  winPrizeView_ = nullptr;
  BaseUIViewController::viewDidUnload();
}

// ---- Building -----------------------------------------------------------------------------------

void LotteryScreen::initBaseData() {
  // A type left pending before the view loads is dropped here, so the init request made on loading
  // starts from 0.
  infoType_ = 0;
  if (!bgScrollView) return;
  const auto size = view()->bounds().size;
  // Twice the view's height leaves room to scroll the board away: a view 460 high gets content of
  // 920, so an offset of 320 is well within range.
  bgScrollView->setContentSize({size.width, size.height * 2});
  bgScrollView->setBounces(false);
  bgScrollView->setShowsHorizontalScrollIndicator(false);
  bgScrollView->setShowsVerticalScrollIndicator(false);
  // The user cannot drag this scroll view directly; it moves when a list page calls
  // changeScrollViewContentSetWithValue.
  bgScrollView->setScrollEnabled(false);
  prizeView_ = DrawPrizeView::loadFromLayout(manager_);
  // Without a board the screen still works as a list viewer, which is why the other methods test
  // prizeView_ before using it.
  if (!prizeView_) return;
  prizeView_->setDelegate(std::static_pointer_cast<DrawPrizeViewDelegate>(self()));
  // Prizes, login state and frame are all set before placePrize is called on the board.
  prizeView_->setLotteryPrizeInfoArray(prizeItemArr_);
  prizeView_->setUserLoginState(isLogin());
  prizeView_->setFrame({0, 0, kBoardSide, kBoardSide});
  prizeView_->placePrize();
  prizeView_->initLightData();
  bgScrollView->addSubview(prizeView_);
}

void LotteryScreen::createSegmentButton() {
  if (!bgScrollView) return;
  const double width = view()->bounds().size.width;
  // The bar starts at 320 + 7 = 327 and ends at 367, which leaves a gap under the board for the
  // separator line.
  segmentButton_ =
      KuvSegmentButton::withFrame({0, kBoardSide + kBarGap, width, kBarHeight}, 2, KuvSegmentButton::kSingleSelection);
  segmentButton_->setDelegate(std::static_pointer_cast<KuvSegmentButtonDelegate>(self()));
  auto& skins = KuvSkinManager::sharedManager();
  const auto normal = skins.imageNamed("prize_normal_tips");
  const auto selected = skins.imageNamed("prize_select_tips");
  segmentButton_->setButtonsImage({normal, normal}, ui::ControlStateNormal);
  // Selected and highlighted together form a control state of their own, so the picture is set for
  // it too; otherwise pressing the selected button would not be covered by the other two entries.
  for (const unsigned state :
       {static_cast<unsigned>(ui::ControlStateSelected), static_cast<unsigned>(ui::ControlStateHighlighted),
        static_cast<unsigned>(ui::ControlStateSelected | ui::ControlStateHighlighted)}) {
    segmentButton_->setButtonsImage({selected, selected}, state);
  }
  segmentButton_->setButtonsTitle({"幸运之星", "中奖播报"}, ui::ControlStateNormal);
  segmentButton_->setButtonsFont({ui::Font::systemFont(15), ui::Font::systemFont(15)}, ui::ControlStateNormal);
  const auto grey = ui::Color::rgb255(126, 126, 126);
  const auto dark = ui::Color::rgb255(60, 60, 60);
  segmentButton_->setButtonsColor({grey, grey}, ui::ControlStateNormal);
  segmentButton_->setButtonsColor({dark, dark}, ui::ControlStateHighlighted);
  // Index 1 is the win broadcast, matching the page viewDidLoad shows first. Change the two
  // together, or the bar and the list will disagree.
  segmentButton_->setCurrentSelectedIndex(1);
  bgScrollView->addSubview(segmentButton_);
  // One point high, directly at the board's lower edge and inside the gap above the bar.
  auto line = std::make_shared<ui::View>(ui::Rect{0, kBoardSide, width, 1});
  line->setBackgroundColor(kSeparatorColour);
  bgScrollView->addSubview(line);
}

// The height is measured for the scrolled position. On a screen 480 high it is 480 - 20 - 51 - 40
// = 369, and the page starts at 320 + 7 + 40 + 1 = 368; with the content scrolled up by 320 it
// then spans 48 to 417, below the bar, which stays visible at 7.
ui::Rect LotteryScreen::pageFrame() {
  const double height = ui::Screen::main().bounds().size.height - kStatusBarHeight - kPageBottomMargin - kBarHeight;
  return {0, kBoardSide + kBarGap + kBarHeight + 1, view()->bounds().size.width, height};
}

// A page's view is added once and afterwards just raised, so both pages can sit in the scroll view
// at the same place with the chosen one covering the other.
void LotteryScreen::showPage(const std::shared_ptr<LotteryListPage>& page) {
  if (!bgScrollView || !page) return;
  auto pageView = page->view();
  // True on first use and again after the scroll view was rebuilt.
  if (pageView->superview().get() != bgScrollView.get()) {
    pageView->setFrame(pageFrame());
    bgScrollView->addSubview(pageView);
  }
  bgScrollView->bringSubviewToFront(pageView.get());
}

// Created on first selection and then kept, so going back and forth between the pages does not
// build it anew. The delegate and the board height are set before showPage asks for its view.
void LotteryScreen::showLuckyStarPage() {
  if (!luckyStarVC_) {
    luckyStarVC_ = std::make_shared<LuckyStarViewController>();
    luckyStarVC_->setDelegate(std::static_pointer_cast<LotteryListPageDelegate>(self()));
    luckyStarVC_->setPrizeViewHeight(static_cast<float>(kBoardSide));
  }
  showPage(luckyStarVC_);
}

void LotteryScreen::showWinBroadcastPage() {
  if (!winBroadcastVC_) {
    winBroadcastVC_ = std::make_shared<WinBroadcastViewController>();
    winBroadcastVC_->setDelegate(std::static_pointer_cast<LotteryListPageDelegate>(self()));
    winBroadcastVC_->setPrizeViewHeight(static_cast<float>(kBoardSide));
  }
  showPage(winBroadcastVC_);
}

// The indexes follow the order of the titles given to the bar; other values change nothing.
void LotteryScreen::buttonSelectedWithIndex(int index, KuvSegmentButton& /*segmentButton*/) {
  if (index == 0) showLuckyStarPage();
  if (index == 1) showWinBroadcastPage();
}

void LotteryScreen::changeScrollViewContentSetWithValue(float offset) {
  if (!bgScrollView) return;
  // Animated, and the horizontal offset is carried over. A value of 320 puts the bar near the top,
  // 0 shows the board again.
  bgScrollView->setContentOffset({bgScrollView->contentOffset().x, static_cast<double>(offset)}, true);
}

// ---- The lottery init ---------------------------------------------------------------------------

void LotteryScreen::luckyDrawActivityInit() {
  showWaitingHUDInView(view());
  // The weak binding means a reply that comes after the screen is gone is ignored. On failure
  // infoType_ can be cleared as well, because the manager keeps the unsent type itself and uses it
  // when the next request passes 0.
  manager_->requestLotteryInitMessageWithRedDiamondUserUrlParameter(
      infoType_, platform::bindWeak(self(), [](LotteryScreen& s, bool success) {
        s.hideWaitingHUD();
        s.infoType_ = 0;
        if (success) {
          // The board gets the new values before the prompt appears, since the prompt's button can
          // start a draw at once.
          s.setPrizeViewBaseData();
          s.sendOutColorEggsTip();
          if (s.prizeView_) s.prizeView_->setNeedRequestAgainState(false);
        } else if (s.prizeView_) {
          s.prizeView_->setNeedRequestAgainState(true);
        }
      }));
}

// Fills the board straight after sending, from what the manager holds by then, so login state and
// egg count are not left stale while the reply is awaited.
void LotteryScreen::requestBaseDataAgainAtAnyOtherTime() {
  luckyDrawActivityInit();
  setPrizeViewBaseData();
}

void LotteryScreen::setPrizeViewBaseData() {
  if (!prizeView_) return;
  prizeView_->setIsRedDiamondUser(manager_->redDiamondLevel());
  prizeView_->setUserLoginState(isLogin());
  prizeView_->setUserEggsNumber(manager_->numOfEggs());
  prizeView_->drawPrizeDetailBtnState();
  prizeView_->setPrizeState();
}

// Called after a successful init, as it relies on the level, the prompt text and the first-visit
// flag from that reply. A red diamond user gets a single draw button; others get a choice between
// opening the membership and drawing.
void LotteryScreen::sendOutColorEggsTip() {
  const std::string prompt = manager_->receivedPromptInfoWithType(LuckyDrawManager::kEntryPromptCode);
  if (!manager_->isFirstEnterLuckyDrawPage() || !isLogin() || prompt.empty()) return;
  const bool redDiamond = manager_->redDiamondLevel();
  auto alert =
      CommandAlertView::create(kPromptTitle, prompt, std::static_pointer_cast<CommandAlertViewDelegate>(self()),
                               redDiamond ? CommandAlertView::kOneButtonType : 0);
  if (!alert) return;
  // commandAlert recognises this prompt by the tag and ignores alerts with another one.
  alert->setTag(kEntryPromptTag);
  if (redDiamond) {
    alert->setMiddleButtonTitle(kDrawNow, std::nullopt, std::nullopt);
  } else {
    alert->setLeftButtonTitle(kOpenRedDiamond, std::nullopt, std::nullopt);
    alert->setRightButtonTitle(kDrawNow, std::nullopt, std::nullopt);
  }
  alert->enableTapDismiss(true);
  alert->show();
}

// Only while the user is still logged in: the prompt may outlive a logout.
void LotteryScreen::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  if (alert.tag() != kEntryPromptTag || !isLogin()) return;
  // The level is read again at the click, because it may have changed since the prompt was built.
  if (clickedBtnIndex == CommandAlertView::kLeftButtonIndex && !manager_->redDiamondLevel()) {
    openVipCentre();
    return;
  }
  if (clickedBtnIndex == CommandAlertView::kRightButtonIndex ||
      clickedBtnIndex == CommandAlertView::kMiddleButtonIndex) {
    if (prizeView_) prizeView_->startAnimate();
  }
}

// ---- The board's requests -----------------------------------------------------------------------

void LotteryScreen::showWinPrizeAnimateWithItem(const LuckyDrawGiftItem& item) {
  platform::NotificationCenter::defaultCenter().post(onReceivedUserWealthChangedNotification);
  winPrizeView_ = WinPrizeView::loadFromLayout();
  if (prizeView_) prizeView_->openUserInteraction();
  // With no win view there will be no winPrizeAnimateFinish call, so drag-back has to be restored
  // here.
  if (!winPrizeView_) {
    setNavigationControllerDragEnabled(true);
    return;
  }
  winPrizeView_->setDelegate(std::static_pointer_cast<WinPrizeViewDelegate>(self()));
  winPrizeView_->setCarArrayWith(prizeItemArr_);
  winPrizeView_->setFrame(view()->frame());
  view()->addSubview(winPrizeView_);
  winPrizeView_->showWinTipsWithItem(item);
}

// The two locks are released separately: drawPrizeAnimateAccomplish restores touches, while
// drag-back waits for the win view to finish or for the draw to fail.
void LotteryScreen::closeSlideGerture() {
  view()->setUserInteractionEnabled(false);
  setNavigationControllerDragEnabled(false);
}

void LotteryScreen::drawPrizeAnimateAccomplish() { view()->setUserInteractionEnabled(true); }

// Index 0 leads to registration, any other index to the login hub. If the router has no screen for
// the route, nothing is pushed.
void LotteryScreen::remindUserLoginWithClickIndex(int64_t index) {
  auto& router = RoomRouter::shared();
  // The hub is opened from this screen: its skip leads back here.
  LoginRoute login;
  login.pushType = RemindLoginViewController::PushType::kScreen;
  const auto next = index == 0 ? router.screenFor(RegisterRoute{kRegisterFromLottery}) : router.screenFor(login);
  if (next) customPushViewController(next);
}

void LotteryScreen::remindUserRechargeRedDiamond() { openVipCentre(); }

void LotteryScreen::openVipCentre() {
  if (auto vip = RoomRouter::shared().screenFor(VipCenterRoute{})) customPushViewController(vip);
}

void LotteryScreen::receiveDetailsBtnClick() { luckyDrawRulesButtonOnCliked(); }

void LotteryScreen::requestBaseDataAfterFailed() { requestBaseDataAgainAtAnyOtherTime(); }

// A failed draw gives drag-back back and asks for the eggs again.
void LotteryScreen::drawPrizeFailed() {
  setNavigationControllerDragEnabled(true);
  luckyDrawActivityInit();
}

void LotteryScreen::winPrizeAnimateFinish() {
  setNavigationControllerDragEnabled(true);
  winPrizeView_ = nullptr;
}

// ---- Buttons ------------------------------------------------------------------------------------

void LotteryScreen::backAction(ui::Control& /*sender*/) { goback(); }

void LotteryScreen::rulesAction(ui::Control& /*sender*/) { luckyDrawRulesButtonOnCliked(); }

// The notification goes out before the pop, so balance displays elsewhere ask again even if no
// draw was made.
void LotteryScreen::goback() {
  platform::NotificationCenter::defaultCenter().post(onReceivedUserWealthChangedNotification);
  customPopViewController();
}

void LotteryScreen::luckyDrawRulesButtonOnCliked() {
  if (auto page = RoomRouter::shared().screenFor(WebPageRoute{manager_->getLuckyDrawRulesUrl(), kRulesTitle})) {
    customPushViewController(page);
  }
}

// ---- Music --------------------------------------------------------------------------------------

void LotteryScreen::playLotteryBGSound() {
  // The player is replaced at each appearance; stopping the old one first keeps two loops from
  // sounding together.
  if (bgSoundPlayer_) bgSoundPlayer_->stop();
  bgSoundPlayer_ = nullptr;
  const auto path = platform::Bundle::mainBundle().pathForResource(kMusic, kMusicType);
  if (!path) return;
  auto made = ui::AudioPlayer::withContentsOfFile(*path);
  // A file that cannot be played is logged and the screen carries on in silence.
  if (!made.player) {
    platform::Log::warn("lottery: the music: %s", made.error.c_str());
    return;
  }
  bgSoundPlayer_ = std::move(made.player);
  bgSoundPlayer_->prepareToPlay();
  // A negative count repeats the sound until stop is called, which the destructor does at the
  // latest.
  bgSoundPlayer_->setNumberOfLoops(-1);
  bgSoundPlayer_->play();
}
