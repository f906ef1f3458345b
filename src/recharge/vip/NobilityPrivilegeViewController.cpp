/*
 * Shows the user's nobility rank, the charges towards keeping or raising it and a table of the six
 * ranks, and leads on to recharging. Rank 1 is the highest and 6 the lowest, while 0 means no
 * rank. viewDidLoad sends the user requests and the rank request; their answers end in
 * loadUserInfoData and loadBanneretInfoData, which fill the outlets that are present. A finished
 * recharge repeats the rank request alone, so everything that answer draws must bear being drawn
 * again. Request ids are collected so that the destructor can cancel them.
 */
#include "recharge/vip/NobilityPrivilegeViewController.h"

#include <algorithm>
#include <cstdlib>

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeEntry.h"
#include "dataservice/RechargeRequests.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/CLocaleNumbers.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/RechargeIAPViewController.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {
constexpr char kBarsName[] = "nobilityBars";
constexpr char kRevealName[] = "nobilityReveal";
constexpr double kNameMaxWidth = 160;
constexpr double kBadgeAfterName = 16;
constexpr ui::Point kNextBadgeCentre{265, 18};
constexpr double kRankBlockDrop = 21;
constexpr double kTableDrop = 61;
constexpr double kHeadRadius = 27.5;

// Missing text counts as 0, so a missing rank is handled as rank 0 and a missing charge as no
// charge.
double numberOf(const std::optional<std::string>& text) { return text ? clocale::leadingDouble(*text) : 0; }

// Relative, so each call moves the view further; revealRankBlock has to make sure it runs once.
// setWidth is absolute and can be repeated freely.
void moveDown(ui::View& view, double dy) {
  ui::Rect frame = view.frame();
  frame.origin.y += dy;
  view.setFrame(frame);
}

void setWidth(ui::View& view, double width) {
  ui::Rect frame = view.frame();
  frame.size.width = width;
  view.setFrame(frame);
}
}  // namespace

std::string NobilityPrivilegeViewController::badgeNameOf(int rank) {
  // Rank 0's picture: "personal_baron_normal" (resource names hold no blanks).
  static const char* const kBadges[] = {"personal_baron_normal",    "live_roominfoIde_king", "live_roominfoIde_duke",
                                        "live_roominfoIde_marquis", "live_roominfoIde_earl", "live_roominfoIde_vicomte",
                                        "live_roominfoIde_baron"};
  // The range test guards the seven-entry array. Other ranks give an empty name, and the order of
  // the entries must follow the rank numbers.
  return rank >= 0 && rank <= 6 ? kBadges[rank] : "";
}

std::string NobilityPrivilegeViewController::rankNameOf(int rank) {
  static const char* const kNames[] = {"", "国王", "公爵", "侯爵", "伯爵", "子爵", "男爵"};
  // Rank 0 has no title, so it gives the same empty text as a rank out of range.
  return rank >= 1 && rank <= 6 ? kNames[rank] : "";
}

std::shared_ptr<NobilityPrivilegeViewController> NobilityPrivilegeViewController::make(const std::string& roomID,
                                                                                       const std::string& anchorID) {
  auto page = std::make_shared<NobilityPrivilegeViewController>();
  page->roomID_ = roomID;
  page->anchorID_ = anchorID;
  // The handler is stored in the page's own member, so it captures the page weakly; a strong
  // pointer would form a cycle and keep the page alive.
  const std::weak_ptr<NobilityPrivilegeViewController> weak = page;
  page->rechargeFinished_ = platform::NotificationCenter::defaultCenter().observe(
      kCommonRechargeFinishdeNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto s = weak.lock()) s->onReceiveConmmonRechargeFinished();
      });
  return page;
}

NobilityPrivilegeViewController::~NobilityPrivilegeViewController() {
  // Ids are added for each request and not removed when an answer arrives, so this list also holds
  // requests that have already finished.
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
}

const ui::LayoutBindings& NobilityPrivilegeViewController::layoutBindings() const {
  using S = NobilityPrivilegeViewController;
  // Built on the first call and shared by all pages, which works because it holds member pointers
  // and not views. The base bindings are included so that inherited outlets are connected too.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<S>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("backgroundScrollView", &S::backgroundScrollView)
          .outlet("userHeaderImg", &S::userHeaderImg)
          .outlet("defaultUserHeaderImg", &S::defaultUserHeaderImg)
          .outlet("userNameLabel", &S::userNameLabel)
          .outlet("userIDLabel", &S::userIDLabel)
          .outlet("currentBanneretImg", &S::currentBanneretImg)
          .outlet("currentMonthChargeInUserInfoLabel", &S::currentMonthChargeInUserInfoLabel)
          .outlet("banneretBgView", &S::banneretBgView)
          .outlet("nextBanneretImg", &S::nextBanneretImg)
          .outlet("updataLabel", &S::updataLabel)
          .outlet("keepLevelLabel", &S::keepLevelLabel)
          .outlet("currMonthChargeProgress", &S::currMonthChargeProgress)
          .outlet("gradesChargeProgress", &S::gradesChargeProgress)
          .outlet("banneretTableBg", &S::banneretTableBg)
          .outlet("descriptionViewBg", &S::descriptionViewBg)
          .outlet("KingImageView", &S::KingImageView)
          .outlet("dukeImageView", &S::dukeImageView)
          .outlet("marquisImageView", &S::marquisImageView)
          .outlet("earlImageView", &S::earlImageView)
          .outlet("viscountImageView", &S::viscountImageView)
          .outlet("baronImageView", &S::baronImageView)
          .outlet("KingCarName", &S::KingCarName)
          .outlet("dukeCarName", &S::dukeCarName)
          .outlet("marquisCarName", &S::marquisCarName)
          .outlet("earlCarName", &S::earlCarName)
          .outlet("viscountCarName", &S::viscountCarName)
          .outlet("baronCarName", &S::baronCarName)
          .outlet("kingLevelLabel", &S::kingLevelLabel)
          .outlet("dukeLevelLabel", &S::dukeLevelLabel)
          .outlet("marquisLevelLabel", &S::marquisLevelLabel)
          .outlet("earlLevelLabel", &S::earlLevelLabel)
          .outlet("viscountLevelLabel", &S::viscountLevelLabel)
          .outlet("baronLevelLabel", &S::baronLevelLabel)
          .action("chargeButtonEvent:", &S::chargeButtonEvent);
  return table;
}

void NobilityPrivilegeViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  platform::Analytics::shared().event("enterNobilityPrivilege", {{"label", "进入贵族特权页面"}});
  if (backgroundScrollView) backgroundScrollView->setContentSize(kContentSize);
  if (defaultUserHeaderImg) defaultUserHeaderImg->setHidden(false);
  // Sent before the network test, so this request goes out even when the page stops below.
  loadLocalCacheUserInfo();
  // Returns before the waiting sign is shown, because no later request would be there to take it
  // away.
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(payment::kNoNetworkText), backgroundScrollView);
    return;
  }
  showWaitingHUDInView(backgroundScrollView);
  requestUserInfo();
  requestBanneretInfo();
  // A guest has no nobility data to wait for.
  if (!UserManager::shareUserManager().isLogin()) hideWaitingHUD();
}

// An answer that arrives after this finds these outlets null, and the loading methods and
// animation completions skip them. That is why their null checks must stay.
void NobilityPrivilegeViewController::viewDidUnload() {
  backgroundScrollView = nullptr;
  userHeaderImg = nullptr;
  defaultUserHeaderImg = banneretBgView = currMonthChargeProgress = gradesChargeProgress = banneretTableBg =
      descriptionViewBg = nullptr;
  userNameLabel = userIDLabel = currentMonthChargeInUserInfoLabel = updataLabel = keepLevelLabel = nullptr;
  currentBanneretImg = nextBanneretImg = nullptr;
  BaseUIViewController::viewDidUnload();
}

// Success and failure do the same: show whatever UserManager holds. Unlike requestUserInfo, a
// failure here raises no message.
void NobilityPrivilegeViewController::loadLocalCacheUserInfo() {
  const auto self = std::static_pointer_cast<NobilityPrivilegeViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::sendUserInfoRequestWithTarget(
      self,
      platform::bindWeak(self, [](NobilityPrivilegeViewController& s, const ResponsePtr&) { s.loadUserInfoData(); }),
      platform::bindWeak(self, [](NobilityPrivilegeViewController& s, const ResponsePtr&) { s.loadUserInfoData(); }),
      true));
}

void NobilityPrivilegeViewController::requestUserInfo() {
  const auto self = std::static_pointer_cast<NobilityPrivilegeViewController>(shared_from_this());
  requestIds_.push_back(UserCenterRequests::sendUserInfoRequestWithTarget(
      self,
      platform::bindWeak(self,
                         [](NobilityPrivilegeViewController& s, const ResponsePtr&) {
                           // The default picture stays for a user without one.
                           const auto user = UserManager::shareUserManager().userItem();
                           if (s.defaultUserHeaderImg && user && !user->userIcon.empty()) {
                             s.defaultUserHeaderImg->setHidden(true);
                           }
                           s.loadUserInfoData();
                         }),
      platform::bindWeak(self,
                         [](NobilityPrivilegeViewController& s, const ResponsePtr&) {
                           // The user data already held is still shown, so a failed request does
                           // not leave the labels unfilled.
                           s.loadUserInfoData();
                           s.showAutoDismissTextAlert(std::string("获取用户信息失败"));
                         }),
      false));
}

void NobilityPrivilegeViewController::requestBanneretInfo() {
  // The request needs a user id, so nothing is sent without a login. The finished-recharge
  // notification also comes through here.
  if (!UserManager::shareUserManager().isLogin()) return;
  const auto self = std::static_pointer_cast<NobilityPrivilegeViewController>(shared_from_this());
  StringDict info;
  info.set("userID", UserManager::shareUserManager().userItem()->userID);
  requestIds_.push_back(RechargeRequests::sendBanneretInfoRequestWithUserInfo(
      info, self,
      platform::bindWeak(self,
                         [](NobilityPrivilegeViewController& s, const ResponsePtr& r) {
                           if (r->returnDataArray && !r->returnDataArray->empty()) {
                             // The pointer form of any_cast gives null for an entry of another
                             // type instead of throwing, so such an answer leaves the page as it
                             // was.
                             if (const auto* item = std::any_cast<NobilityItem>(&r->returnDataArray->front())) {
                               s.loadBanneretInfoData(*item);
                             }
                           }
                           // Runs for an empty answer too, so that the waiting sign goes away in
                           // each case.
                           s.hideWaitingHUD();
                         }),
      platform::bindWeak(self, [](NobilityPrivilegeViewController& s, const ResponsePtr&) {
        s.hideWaitingHUD();
        s.showAutoDismissTextAlert(std::string("获取爵位信息失败！"));
      })));
}

void NobilityPrivilegeViewController::loadUserInfoData() {
  const auto user = UserManager::shareUserManager().userItem();
  if (!user) return;
  if (userNameLabel) {
    userNameLabel->setText(user->userName);
    // Measured at 16 pt, which has to agree with the label's own font for the width to fit the
    // text.
    const ui::Size size = ui::measureLine(user->userName, ui::Font::systemFont(16));
    ui::Rect frame = userNameLabel->frame();
    // A name 90 pt wide in a label at x 80 ends at 170, and the badge then starts at 186. A name
    // of 300 pt is held to 160, so the badge starts at 256.
    frame.size.width = std::min(size.width, kNameMaxWidth);
    userNameLabel->setFrame(frame);
    if (currentBanneretImg) {
      ui::Rect badge = currentBanneretImg->frame();
      badge.origin.x = frame.maxX() + kBadgeAfterName;
      currentBanneretImg->setFrame(badge);
    }
  }
  if (userIDLabel) userIDLabel->setText("ID:" + user->userID);
  if (userHeaderImg) {
    userHeaderImg->loadImageByImageViewWithUrl(user->userIcon, true, true);
    // Half of 55, so a square picture of that side becomes a circle; the clipping on the next line
    // is what cuts the corners off.
    userHeaderImg->setCornerRadius(kHeadRadius);
    userHeaderImg->setClipsToBounds(true);
  }
}

// Runs for the first answer and again after each finished recharge, so it sets label visibility
// and badge position anew instead of relying on the layout's state.
void NobilityPrivilegeViewController::loadBanneretInfoData(const NobilityItem& item) {
  const int rank = static_cast<int>(numberOf(item.currBanneret));
  if (currentBanneretImg) currentBanneretImg->setImage(ui::Image::named(badgeNameOf(rank)));
  // Shown again first, because an earlier answer with rank 1 may have hidden it.
  if (updataLabel) updataLabel->setHidden(false);
  if (nextBanneretImg) {
    nextBanneretImg->setCenter(kNextBadgeCentre);
    // The next rank up has the lower number: rank 3 leads to 2, no rank leads to 6, and rank 1
    // stays at 1 because nothing is above it. The following line turns a rank outside 0 to 6 into
    // -1, which clears the picture.
    int next = rank == 0 ? 6 : rank == 1 ? 1 : rank - 1;
    if (rank < 0 || rank > 6) next = -1;
    nextBanneretImg->setImage(next >= 0 ? ui::Image::named(badgeNameOf(next)) : nullptr);
    // At the top rank there is nothing to rise to, so the label goes and the badge moves left by
    // the label's width: with a 60 pt label, from x 265 to 205.
    if (rank == 1 && updataLabel) {
      updataLabel->setHidden(true);
      nextBanneretImg->setCenter({kNextBadgeCentre.x - updataLabel->frame().width(), kNextBadgeCentre.y});
    }
  }
  drawProgressBar(item, rank);
  loadBanneretTable(item);
  if (!currentMonthChargeInUserInfoLabel) return;
  // Without a rank the text names the charge needed for the lowest one, and the rank block is not
  // revealed.
  if (rank == 0) {
    currentMonthChargeInUserInfoLabel->setText("本月充值2000元即可晋级男爵");
    return;
  }
  currentMonthChargeInUserInfoLabel->setText("晋级后已充值: " + item.currMonthCharge.value_or("") + " 元");
  revealRankBlock();
}

void NobilityPrivilegeViewController::revealRankBlock() {
  // Once per page: only while the block is hidden.
  if (!banneretBgView || !banneretBgView->isHidden()) return;
  // Unhidden before the animation starts, so a second answer arriving during it already fails the
  // test above and does not move the views again.
  banneretBgView->setHidden(false);
  const auto block = banneretBgView;
  const auto table = banneretTableBg;
  const auto description = descriptionViewBg;
  const std::weak_ptr<NobilityPrivilegeViewController> weak =
      std::static_pointer_cast<NobilityPrivilegeViewController>(shared_from_this());
  ui::AnimationParams reveal;
  reveal.name = kRevealName;
  reveal.duration = kRevealSeconds;
  // The scroll area grows only after the move. The page is held weakly and the outlet tested
  // again, since either may be gone by then.
  reveal.completion = [weak](bool) {
    const auto s = weak.lock();
    if (s && s->backgroundScrollView) s->backgroundScrollView->setContentSize(kRevealedContentSize);
  };
  ui::animate(reveal, [&] {
    // The table and the description move 61 pt against the block's 21, which opens 40 pt more room
    // between them and the block.
    moveDown(*block, kRankBlockDrop);
    if (table) moveDown(*table, kTableDrop);
    if (description) moveDown(*description, kTableDrop);
  });
}

// The full track stands for the month's charge plus what is still needed to rise, or plus what is
// needed to keep the rank at rank 1. With month 3000, grades 2000 and upgrade 5000 the sum is
// 8000: the month bar takes 37.5% of kTrackWidth and the keep bar 5000 / 8000 = 62.5%. At rank 1
// the keep bar fills the track.
void NobilityPrivilegeViewController::drawProgressBar(const NobilityItem& item, int rank) {
  const double month = numberOf(item.currMonthCharge);
  const double grades = numberOf(item.gradesCharge);
  progressSumCharge_ = month + (rank == 1 ? grades : numberOf(item.upgradeCharge));
  // A sum of 0 would make the divisions below meaningless, so the bars keep their widths. The sum
  // is stored even when the bars are missing.
  if (progressSumCharge_ == 0 || !gradesChargeProgress || !currMonthChargeProgress) return;
  const double keepWidth = (month + grades) / progressSumCharge_ * kTrackWidth;
  const double monthWidth = month / progressSumCharge_ * kTrackWidth;
  const auto keep = gradesChargeProgress;
  const auto bar = currMonthChargeProgress;
  const std::weak_ptr<NobilityPrivilegeViewController> weak =
      std::static_pointer_cast<NobilityPrivilegeViewController>(shared_from_this());
  // The fraction is cut off, so an amount below 1 also counts as nothing left to charge and hides
  // the mark.
  const bool showMark = static_cast<long long>(grades) != 0;
  ui::AnimationParams bars;
  bars.name = kBarsName;
  bars.duration = kBarSeconds;
  bars.completion = [weak, showMark](bool) {
    const auto s = weak.lock();
    if (!s || !s->keepLevelLabel || !s->gradesChargeProgress) return;
    s->keepLevelLabel->setHidden(!showMark);
    if (!showMark) return;
    ui::Rect frame = s->keepLevelLabel->frame();
    // Centres the mark on the end of the keep bar: a bar ending at 200 and a mark 40 wide give x
    // 180. It has to wait for the animation, as it reads the bar's new frame.
    frame.origin.x = s->gradesChargeProgress->frame().maxX() - frame.width() / 2;
    s->keepLevelLabel->setFrame(frame);
  };
  ui::animate(bars, [&] {
    setWidth(*keep, keepWidth);
    setWidth(*bar, monthWidth);
  });
}

void NobilityPrivilegeViewController::loadBanneretTable(const NobilityItem& item) {
  // The three arrays share one order, king to baron, so that a single row index reaches the
  // picture, the car name and the title of the same rank.
  const std::shared_ptr<AsyncImageView> images[] = {KingImageView, dukeImageView,     marquisImageView,
                                                    earlImageView, viscountImageView, baronImageView};
  const std::shared_ptr<ui::Label> names[] = {KingCarName, dukeCarName,     marquisCarName,
                                              earlCarName, viscountCarName, baronCarName};
  const std::shared_ptr<ui::Label> levels[] = {kingLevelLabel, dukeLevelLabel,     marquisLevelLabel,
                                               earlLevelLabel, viscountLevelLabel, baronLevelLabel};
  for (const auto& rankItem : item.banneretItemArray) {
    const int level = static_cast<int>(numberOf(rankItem.level));
    // Level 1 goes to row 0 and level 6 to row 5; other levels, including a missing one read as 0,
    // would index outside the arrays. Ranks absent from the answer keep what their row already
    // shows.
    if (level < 1 || level > 6) continue;
    const size_t row = static_cast<size_t>(level - 1);
    if (images[row]) images[row]->loadImageByImageViewWithUrl(rankItem.carimg.value_or(""), true, true);
    if (names[row]) names[row]->setText(rankItem.carname.value_or(""));
    if (levels[row]) levels[row]->setText(rankNameOf(level));
  }
}

void NobilityPrivilegeViewController::chargeButtonEvent(ui::Control& /*sender*/) {
  platform::Analytics::shared().event("enterEncharge", {{"label", "贵族特权充值"}});
  // The user's isIAPPage value decides between the page that offers several ways to pay and the
  // in-app purchase page; both receive the room and the anchor.
  if (rechargeOpensModeChooser(UserManager::shareUserManager().userItem()->isIAPPage)) {
    RechargeModeViewController::Options options;
    options.roomId = roomID_;
    options.anchorId = anchorID_;
    customPushViewController(RechargeModeViewController::make(options));
  } else {
    customPushViewController(RechargeIAPViewController::make(roomID_, anchorID_));
  }
}

// Only the rank data is asked for again, and no waiting sign is shown for it.
void NobilityPrivilegeViewController::onReceiveConmmonRechargeFinished() { requestBanneretInfo(); }
