/*
 * Runs the gift panel's sheet: tabs of gift grids, the chosen gift, the receiver, the coin balance
 * and the slide in and out. A load asks the services for the categories, showTabs() rebuilds the
 * tab strip from the answer, and the strip then gets its grids from viewOfTab(). A grid reports
 * its choice back through the delegate methods, which update selectedGiftItem_ and the send
 * button. Generation counters tell a current answer from an outdated one. Callbacks hold the panel
 * weakly, and methods that can run before the view exists check for it first.
 */
#include "gifts/panel/GiftPanelViewController.h"

#include <algorithm>

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "gifts/GiftDataBase.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TextInputNotifications.h"
#include "roomkit/ActivityManager.h"
#include "roomkit/GiftResources.h"

namespace ui = platform::ui;

namespace {

// A page of the tab strip: the grid of one tab as a screen's view.
class GiftGridPage : public ui::ViewController {
 public:
  // Takes a finished grid, so the page adds no content of its own and loadView() only hands the
  // grid over as its view.
  explicit GiftGridPage(std::shared_ptr<QVGiftPannel> grid) : grid_(std::move(grid)) {}
  std::string className() const override { return "GiftGridPage"; }
  void loadView() override { setView(grid_); }

 private:
  // This is the owning reference on the panel's side: the controller keeps its grids weakly, so a
  // grid may go away together with its page.
  std::shared_ptr<QVGiftPannel> grid_;
};

constexpr ui::Color kTabNormalTitle = ui::Color::hex(0x868686);
constexpr ui::Color kTabSelectedTitle = ui::Color::hex(0x000000);
// Components are fractions of 1, so 0.906 is about 231 of 255, a light grey.
constexpr ui::Color kStripBackground{0.906, 0.906, 0.906, 1};
constexpr double kTabTitleSize = 11;
constexpr char kLoadFailedImage[] = "live_singlegiftfailbg";

}  // namespace

GiftPanelViewController::GiftPanelViewController(RoomContextPtr context, std::shared_ptr<GiftPanelServices> services)
    : RoomGiftSheet(kLayoutName, std::move(context), std::move(services)) {}

// Delayed calls on the main run loop are registered under this object's address, so they are
// cancelled before the address becomes invalid.
GiftPanelViewController::~GiftPanelViewController() { platform::RunLoop::main().cancelPerforms(this); }

// Ties the layout's outlet and action names to members. The strings must match the names in the
// layout exactly, since the compiler cannot check them. The table holds member pointers and no
// instance, so one static copy, built on the first call, serves all panels.
const ui::LayoutBindings& GiftPanelViewController::layoutBindings() const {
  using C = GiftPanelViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("contentView", &C::contentView_)
                                              .outlet("giftSelectView", &C::giftSelectView_)
                                              .outlet("pannelHolderView", &C::pannelHolderView_)
                                              .outlet("userSelectView", &C::userSelectView_)
                                              .outlet("numberSelectView", &C::numberSelectView_)
                                              .outlet("selectedUserNameLabel", &C::selectedUserNameLabel_)
                                              .outlet("userSelectButton", &C::userSelectButton_)
                                              .outlet("numberSelectButton", &C::numberSelectButton_)
                                              .outlet("selectGiftNumberLabel", &C::selectGiftNumberLabel_)
                                              .outlet("hiddenTextField", &C::hiddenTextField_)
                                              .outlet("presentButton", &C::presentButton_)
                                              .outlet("wealthContentView", &C::wealthContentView_)
                                              .outlet("wealthInfoHolderView", &C::wealthInfoHolderView_)
                                              .outlet("wealthValueLabel", &C::wealthValueLabel_)
                                              .outlet("wealthUnitLabel", &C::wealthUnitLabel_)
                                              .outlet("indicatorView", &C::indicatorView_)
                                              .outlet("selectGiftAlertLabel", &C::selectGiftAlertLabel_)
                                              .outlet("selectGiftPreviewImageView", &C::selectGiftPreviewImageView_)
                                              .outlet("selectedGiftNameLabel", &C::selectedGiftNameLabel_)
                                              .outlet("rechargeButton", &C::rechargeButton_)
                                              .outlet("closeButton", &C::closeButton_)
                                              .outlet("backgroundControl", &C::backgroundControl_)
                                              .action("onSendGift:", &C::onSendGift)
                                              .action("onRecharge:", &C::onRecharge)
                                              .action("onShowUserListView:", &C::onShowUserListView)
                                              .action("onSwitchNumberSelectPannel:", &C::onSwitchNumberSelectPannel)
                                              .action("onNumberSelectButtonClick:", &C::onNumberSelectButtonClick)
                                              .action("onClickCloseGiftPanelButton:", &C::onClickCloseGiftPanelButton)
                                              .action("onTapToHideGiftView:", &C::onTapToHideGiftView);
  return table;
}

// Subscribes the panel to application, text field, keyboard and room events. The registrations are
// kept in observers_, and bindWeak lets a handler run only while the panel still exists.
void GiftPanelViewController::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<GiftPanelViewController> weak = self();
  observers_.push_back(center.observe(kUpdateGiftListCompletedNotification, nullptr,
                                      platform::bindWeak(weak, [](GiftPanelViewController& p, const auto&) {
                                        platform::Analytics::shared().event("sendGiftEvent", {{"label", "赠送成功"}});
                                        // The notification can come before the view is loaded. The
                                        // tabs are then left to viewDidLoad(), while the
                                        // activities are asked for either way.
                                        if (p.isViewLoaded()) p.loadGiftPannel();
                                        p.askActivities();
                                      })));
  observers_.push_back(center.observe(UserLoginSuccessNotification, nullptr,
                                      platform::bindWeak(weak, [](GiftPanelViewController& p, const auto&) {
                                        // Login and logout both lead to loadWealtyInfo(), which
                                        // looks up the login state itself and so needs no hint
                                        // about which of the two happened.
                                        if (p.isViewLoaded()) p.loadWealtyInfo();
                                      })));
  observers_.push_back(center.observe(NSUserLogOutNoticication, nullptr,
                                      platform::bindWeak(weak, [](GiftPanelViewController& p, const auto&) {
                                        if (p.isViewLoaded()) p.loadWealtyInfo();
                                      })));
  observers_.push_back(center.observe(
      kPackageGiftNumberChangedNotification, nullptr,
      platform::bindWeak(weak, [](GiftPanelViewController& p, const auto&) { p.onPackageGiftsChanged(); })));
  observers_.push_back(center.observe(
      ui::kTextFieldTextDidChangeNotification, nullptr,
      platform::bindWeak(weak, [](GiftPanelViewController& p, const auto&) { p.onTypedCountChanged(); })));
  observers_.push_back(center.observe(
      ui::kKeyboardWillShowNotification, nullptr,
      platform::bindWeak(weak, [](GiftPanelViewController& p, const auto& k) { p.keyboardWillShow(k.beginFrame); })));
  observers_.push_back(center.observe(
      ui::kKeyboardWillHideNotification, nullptr,
      platform::bindWeak(weak, [](GiftPanelViewController& p, const ui::KeyboardChange&) { p.keyboardWillHide(); })));
  // A panel without a room context or member store skips these two subscriptions and still gets
  // the application-wide events above.
  if (context_ && context_->members) {
    observers_.push_back(context_->members->observeContactUserList(
        platform::bindWeak(weak, [](GiftPanelViewController& p) { p.onContactUserListChanged(); })));
    observers_.push_back(context_->members->observePresentGoods(platform::bindWeak(
        weak, [](GiftPanelViewController& p, const platform::UserInfo& event) { p.onPresentGoods(event); })));
  }
}

void GiftPanelViewController::askActivities() {
  if (auto manager = services_->activityManager()) manager->dealActivityDataRequestType(0, "room");
}

// Builds on the outlets, so the base class runs first. The waiting indicator has to exist before
// loadGiftPannel(), which starts it and brings it to the front.
void GiftPanelViewController::viewDidLoad() {
  QVGiftViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
  waitingIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
  waitingIndicator_->setCenter(
      ui::Point{giftSelectView_->bounds().width() / 2, giftSelectView_->bounds().height() / 2});
  giftSelectView_->addSubview(waitingIndicator_);
  // Applies the stored type again: a type set before the view was loaded was only remembered,
  // because the button and label did not exist yet.
  setControllerType(controllerType_);
  loadGiftInfoWithGiftItem(std::nullopt);
  loadGiftPannel();
  setCount(selectedPresentGiftNumber_);
  setUserSelectButtonImages();
  refreshCountButtonImages();
  // The button needs both a gift and a receiver, so a panel loaded with neither starts with it
  // disabled, unless a send block is on.
  loadSendButtonEnableStatus();
}

// Receivers, balance and activities are refreshed at each appearance. The tabs are not: they are
// loaded with the view and again when the gift list notification arrives.
void GiftPanelViewController::viewWillAppear(bool animated) {
  QVGiftViewController::viewWillAppear(animated);
  loadUserSelectInfo();
  loadWealtyInfo();
  askActivities();
}

// Stores the type in any case and touches the views only once they are loaded. With a receiver
// fixed by the room the pick button is hidden and the name label widens from 96 to 133; the label
// keeps its origin.
void GiftPanelViewController::setControllerType(ReceiverSource type) {
  controllerType_ = type;
  if (!isViewLoaded()) return;
  const bool fixed = type == ReceiverSource::kFixedByRoom;
  userSelectButton_->setHidden(fixed);
  const auto f = selectedUserNameLabel_->frame();
  selectedUserNameLabel_->setFrame(ui::Rect{f.x(), f.y(), fixed ? 133.0 : 96.0, 21});
}

// ---- Tabs and grids ---------------------------------------------------------------------------------------

void GiftPanelViewController::loadGiftPannel() {
  if (!isViewLoaded()) return;
  waitingIndicator_->setHidden(false);
  waitingIndicator_->startAnimating();
  giftSelectView_->bringSubviewToFront(waitingIndicator_.get());
  // Numbers this load. If a second load starts while the first is out, tabsGeneration_ goes from 1
  // to 2 and the first answer, carrying 1, is dropped below. Without it a late answer could
  // replace newer tabs.
  const auto generation = ++tabsGeneration_;
  const std::weak_ptr<GiftPanelViewController> weak = self();
  services_->selectCategories([weak, generation](const std::vector<GiftItem>& categories) {
    auto p = weak.lock();
    // The panel may be gone or a newer load may be running; in the second case the indicator stays
    // on for that load.
    if (!p || generation != p->tabsGeneration_) return;
    p->showTabs(categories);
  });
}

// Replaces the whole strip: clears what belonged to the old tabs, computes the new ones,
// configures a new strip view and then builds and opens it. Grids of the earlier strip are no
// longer reachable through grids_ afterwards.
void GiftPanelViewController::showTabs(const std::vector<GiftItem>& categories) {
  waitingIndicator_->stopAnimating();
  waitingIndicator_->setHidden(true);
  // The failure image is taken away on every answer; showEmptyCatalogue() puts it back if this one
  // is empty as well.
  if (loadFailedImageView_) loadFailedImageView_->removeFromSuperview();
  const auto packages = services_->packageGifts();
  std::optional<std::vector<GiftItem>> packageList;
  bool packageLoading = false;
  // Without a package manager the list stays absent, which GiftPanelTabs::build() treats as no
  // package tab.
  if (packages) {
    packageList = packages->getPackageItemList();
    packageLoading = packages->isLoading();
  }
  tabs_ = GiftPanelTabs::build(categories, packageList, packageLoading);
  // Sized to match tabs_, because viewOfTab() checks its index against tabs_ and then writes to
  // grids_ at the same index. This must therefore come before the strip asks for pages.
  grids_.assign(tabs_.size(), {});
  giftPannel_.reset();
  // An index into the former tabs could mean another category now, so no tab counts as selected
  // until selectTab() runs below.
  selectedTab_.reset();
  if (slideSwitchView_) slideSwitchView_->removeFromSuperview();
  slideSwitchView_ = QVSlideSwitchView::withFrame(giftSelectView_->bounds());
  std::vector<std::string> titles;
  titles.reserve(tabs_.size());
  for (const auto& tab : tabs_) titles.push_back(tab.title);
  slideSwitchView_->setTitleArray(titles);
  slideSwitchView_->setTabItemNormalColor(kTabNormalTitle);
  slideSwitchView_->setTabItemSelectedColor(kTabSelectedTitle);
  slideSwitchView_->setTabItemNormalBackgroundImage(ui::Image::named("live_giftnavigitionbtn_normal.png"));
  slideSwitchView_->setTabItemSelectedBackgroundImage(ui::Image::named("live_giftnavigitionbtn_highlight.png"));
  slideSwitchView_->setShadowImage(ui::Image::named("live_giftnavigitionbtn_highlight.png"));
  slideSwitchView_->setTitleFontSize(kTabTitleSize);
  slideSwitchView_->setTopScrollHeight(kTabStripHeight);
  slideSwitchView_->setBackgroundColor(kStripBackground);
  slideSwitchView_->setEnableCircularScroll(true);
  // The delegate supplies the number of tabs and their pages, so it is set before buildUI().
  slideSwitchView_->setSlideSwitchViewDelegate(self());
  giftSelectView_->addSubview(slideSwitchView_);
  // With no tabs there is nothing to build or select; the bare strip stays in place beneath the
  // indicator or the failure image.
  if (tabs_.empty()) {
    showEmptyCatalogue();
    return;
  }
  slideSwitchView_->buildUI();
  // A package total above 0 opens the last tab, for example index 4 of 5. Otherwise, or without a
  // package manager, the first tab opens.
  const auto opening = GiftPanelTabs::openingTab(tabs_.size(), packages ? packages->getToaleNumOfPackageGift() : 0);
  selectTab(opening.value_or(0), false);
}

// Separates a catalogue still on its way from one that gave nothing. While it is busy the
// indicator, which showTabs() has just stopped, is started again and runs until a later
// showTabs(); otherwise the failure image is shown.
void GiftPanelViewController::showEmptyCatalogue() {
  if (services_->catalogueBusy()) {
    waitingIndicator_->setHidden(false);
    waitingIndicator_->startAnimating();
    giftSelectView_->bringSubviewToFront(waitingIndicator_.get());
    return;
  }
  // Made on first need and kept, so later failures reuse the same view.
  if (!loadFailedImageView_) loadFailedImageView_ = std::make_shared<ui::ImageView>(ui::Image::named(kLoadFailedImage));
  const auto size = loadFailedImageView_->frame().size;
  const auto bounds = giftSelectView_->bounds();
  // Lifts the centre by one full image height: in an area 200 high, an image 40 high is centred at
  // 100 - 40 = 60.
  loadFailedImageView_->setCenter(ui::Point{bounds.width() / 2, bounds.height() / 2 - size.height});
  giftSelectView_->addSubview(loadFailedImageView_);
}

// The package tab is recognised by its category id being that of the package manager's
// representative gift. Its gifts come from the manager, those of other tabs from the catalogue. A
// missing usable list gives an empty grid.
std::vector<GiftItem> GiftPanelViewController::giftsOfTab(const GiftTab& tab) const {
  const auto packages = services_->packageGifts();
  if (packages) {
    const auto representative = packages->getPackageGiftItem();
    if (representative && representative->gift_Cid == tab.categoryId) {
      return packages->getUseablePackageItemList().value_or(std::vector<GiftItem>{});
    }
  }
  return services_->giftsOfCategory(tab.categoryId);
}

std::size_t GiftPanelViewController::numberOfTab(QVSlideSwitchView& /*view*/) { return tabs_.size(); }

// Makes the page for one tab on the strip's request, fetching the tab's gifts at that moment. An
// index outside the current tabs gets no page.
std::shared_ptr<ui::ViewController> GiftPanelViewController::viewOfTab(QVSlideSwitchView& view, std::size_t index) {
  if (index >= tabs_.size()) return nullptr;
  QVGiftPannel::Settings settings;
  // The grid hands this number back in its edge callbacks, which use it to find the neighbouring
  // tab.
  settings.viewIndex = static_cast<int64_t>(index);
  settings.giftCategoryID = tabs_[index].categoryId;
  settings.packages = services_->packageGifts();
  // Captures the services and not the panel, so the grid can ask for the login state without
  // depending on the panel's lifetime.
  settings.isLogin = [services = services_] { return services->isLogin(); };
  // The page area under the tab strip.
  auto grid = QVGiftPannel::make(ui::Rect{0, 0, view.bounds().width(), kGiftPannelHeight - kTabStripHeight}, settings,
                                 giftsOfTab(tabs_[index]));
  grid->setDelegate(self());
  grids_[index] = grid;
  // Remembers the last tab's grid, whichever category that is: of 3 tabs, the one at index 2.
  // onPackageGiftsChanged() checks that the last tab is the package tab before using it.
  if (index + 1 == tabs_.size()) giftPannel_ = grid;
  return std::make_shared<GiftGridPage>(grid);
}

// Gives null for an index out of range, for a tab whose page has not been made and for a grid that
// has since been released.
std::shared_ptr<QVGiftPannel> GiftPanelViewController::gridOfTab(std::size_t index) const {
  return index < grids_.size() ? grids_[index].lock() : nullptr;
}

// Moves the strip from code, as opposed to didselectTab(), which hears of a move from the strip.
// Without a strip or with an index out of range nothing changes.
void GiftPanelViewController::selectTab(std::size_t index, bool animated) {
  if (!slideSwitchView_ || index >= tabs_.size()) return;
  if (animated) {
    slideSwitchView_->loadTopButtonStateWithIndex(index, true);
  } else {
    slideSwitchView_->setCurrentIndex(index);
  }
  // Recorded here as well, so selectedTab_ is right whether or not the strip reports a change made
  // from code.
  selectedTab_ = index;
}

// A count sheet left open would belong to the tab just left, so a tab change closes it. Tapping
// the current tab again does the same.
void GiftPanelViewController::didselectTab(QVSlideSwitchView& /*view*/, std::size_t index) {
  selectedTab_ = index;
  closeCountSheet();
}

void GiftPanelViewController::didselectSameTab(QVSlideSwitchView& /*view*/, std::size_t index) {
  selectedTab_ = index;
  closeCountSheet();
}

// Goes one tab back and wraps at the start. With 4 tabs, index 2 leads to 1 with animation, and
// index 0 leads to 3 without.
void GiftPanelViewController::qvGiftPannelSelectLeftEdge(QVGiftPannel& /*grid*/, int64_t viewIndex) {
  if (tabs_.empty()) return;
  const auto i = static_cast<std::size_t>(viewIndex);
  selectTab(i > 0 ? i - 1 : tabs_.size() - 1, i > 0);
}

// The mirror of the left edge: with 4 tabs, index 1 leads to 2 with animation, and index 3 wraps
// to 0 without.
void GiftPanelViewController::qvGiftPannelSelectRightEdge(QVGiftPannel& /*grid*/, int64_t viewIndex) {
  if (tabs_.empty()) return;
  const auto i = static_cast<std::size_t>(viewIndex);
  const bool last = i + 1 >= tabs_.size();
  selectTab(last ? 0 : i + 1, !last);
}

void GiftPanelViewController::onPackageGiftsChanged() {
  // Only a panel whose last tab is the package tab follows the package.
  if (tabs_.empty() || tabs_.back().categoryId != GiftItem::kPackageCategoryId) return;
  const auto packages = services_->packageGifts();
  // A missing manager and a missing list both end as nullopt, and are handled below like an empty
  // package.
  const auto list = packages ? packages->getUseablePackageItemList() : std::nullopt;
  auto grid = giftPannel_.lock();
  if (!list || list->empty()) {
    if (grid) grid->loadGiftList(std::vector<GiftItem>{});
    // Only a chosen package gift is dropped when the package runs empty; a gift chosen from the
    // catalogue stays chosen and displayed.
    if (selectedGiftItem_ && selectedGiftItem_->gift_Cid == GiftItem::kPackageCategoryId) {
      selectedGiftItem_.reset();
      loadGiftInfoWithGiftItem(std::nullopt);
    }
    if (presentButton_) presentButton_->setEnabled(false);
    return;
  }
  if (grid) grid->loadGiftList(list);
  if (presentButton_ && !inSendBlock_) presentButton_->setEnabled(true);
}

// ---- The chosen gift --------------------------------------------------------------------------------------

void GiftPanelViewController::qvGiftPannelSelectGiftItem(QVGiftPannel& grid, const GiftItem& gift) {
  setCount(selectedPresentGiftNumber_);
  selectedGiftItem_ = gift;
  // The old id has to be saved before the new one overwrites it. Choosing gift A and then B leaves
  // A in oldSelectGiftId and B in currentSelectGiftId.
  grid.oldSelectGiftId = grid.currentSelectGiftId;
  grid.currentSelectGiftId = gift.gift_baseGoodId;
  loadGiftInfoWithGiftItem(gift);
  loadSendButtonEnableStatus();
}

// Passes the login state along, so the delegate can decide on a login prompt without asking the
// services.
void GiftPanelViewController::qvGiftPannelDidClicked() {
  if (auto d = delegate()) d->giftItemDidClicked(services_->isLogin());
}

// Lays out the line about the chosen gift from left to right: alert text, preview image, name.
// Without a gift only the centred prompt remains.
void GiftPanelViewController::loadGiftInfoWithGiftItem(const std::optional<GiftItem>& gift) {
  if (!isViewLoaded()) return;
  if (!gift) {
    selectGiftAlertLabel_->setText(kChooseGiftText);
    selectGiftAlertLabel_->setTextAlignment(ui::TextAlignment::Center);
    // The full frame is set again here, because showing a gift shrinks the label to its text.
    selectGiftAlertLabel_->setFrame(ui::Rect{4, 4, 209, 21});
    selectGiftPreviewImageView_->setHidden(true);
    selectedGiftNameLabel_->setHidden(true);
    return;
  }
  selectGiftAlertLabel_->setText(kChosenGiftText);
  selectGiftAlertLabel_->setTextAlignment(ui::TextAlignment::Left);
  const auto alert = selectGiftAlertLabel_->frame();
  // An example: with the alert at x 4 and text 50 wide, the label becomes 60 wide and the preview
  // starts at 4 + 60 + 5 = 69. A preview 20 wide puts the name at 89 + 5 = 94.
  const double alertWidth = selectGiftAlertLabel_->sizeThatFits(ui::Size{209, 21}).width + 10;
  selectGiftAlertLabel_->setFrame(ui::Rect{alert.x(), alert.y(), alertWidth, alert.height()});
  auto preview = selectGiftPreviewImageView_->frame();
  preview.origin.x = alert.x() + alertWidth + 5;
  selectGiftPreviewImageView_->setFrame(preview);
  if (gift->gift_Icon && !gift->gift_Icon->empty()) {
    selectGiftPreviewImageView_->loadImageByImageViewWithUrl(*gift->gift_Icon, true, true);
  }
  const double nameX = preview.maxX() + 5;
  // The name may reach as far as the send button: from 94 to a button at 200 leaves 106. The lower
  // bound of 0 prevents a negative width when the preview already reaches the button.
  const double room = std::max(0.0, presentButton_->frame().x() - nameX);
  selectedGiftNameLabel_->setFrame(ui::Rect{nameX, alert.y(), room, alert.height()});
  selectedGiftNameLabel_->setText(gift->gift_Name.value_or(""));
  selectGiftPreviewImageView_->setHidden(false);
  selectedGiftNameLabel_->setHidden(false);
}

// Sending needs both a gift and a receiver, so this is called after either changes. During a send
// block the button is left as it is.
void GiftPanelViewController::loadSendButtonEnableStatus() {
  if (inSendBlock_ || !presentButton_) return;
  presentButton_->setEnabled(selectedGiftItem_.has_value() && selectedUserItem_ != nullptr);
}

// ---- Balance ----------------------------------------------------------------------------------------------

void GiftPanelViewController::loadWealtyInfo() {
  if (!isViewLoaded()) return;
  if (!services_->isLogin()) {
    // Also raises the counter without a request, so that a balance asked for before the logout
    // cannot overwrite the 0 set here.
    ++balanceGeneration_;
    indicatorView_->stopAnimating();
    wealthValueLabel_->setText("0");
    wealthInfoHolderView_->setHidden(false);
    return;
  }
  indicatorView_->startAnimating();
  // The amount is hidden while a request is out, so an old value is not taken for the current one;
  // a kCoins answer shows it again.
  wealthInfoHolderView_->setHidden(true);
  const auto generation = ++balanceGeneration_;
  const std::weak_ptr<GiftPanelViewController> weak = self();
  services_->requestBalance([weak, generation](GiftPanelServices::BalanceAnswer answer, const std::string& coins) {
    auto p = weak.lock();
    // An answer belonging to an earlier request or a former login state carries a lower number and
    // is ignored.
    if (!p || generation != p->balanceGeneration_ || answer == GiftPanelServices::BalanceAnswer::kFailed) return;
    p->indicatorView_->stopAnimating();
    if (answer != GiftPanelServices::BalanceAnswer::kCoins) return;
    p->wealthValueLabel_->setText(coins);
    const auto f = p->wealthValueLabel_->frame();
    // Fits the value label to its text and puts the unit right behind it: text 40 wide gives a
    // label 45 wide, and the unit starts 45 after the label's x.
    const double width = p->wealthValueLabel_->sizeThatFits(ui::Size{200, f.height()}).width + 5;
    p->wealthValueLabel_->setFrame(ui::Rect{f.x(), f.y(), width, f.height()});
    const auto u = p->wealthUnitLabel_->frame();
    p->wealthUnitLabel_->setFrame(ui::Rect{f.x() + width, u.y(), u.width(), u.height()});
    p->wealthInfoHolderView_->setHidden(false);
    p->userKuvCoinNumber_ = coins;
    if (auto manager = p->services_->activityManager()) manager->getUserCurrentKuvConis(coins);
  });
}

// ---- Showing and hiding -----------------------------------------------------------------------------------

void GiftPanelViewController::animationContentViewWithVisibility(bool visible) {
  // The content moves between two positions: in a root 480 high, content 200 high sits flush at
  // 280 and out of sight at 480. Showing runs from 480 to 280, hiding the other way round.
  const auto root = view();
  const double height = root->bounds().height();
  auto frame = contentView_->frame();
  const double flush = height - frame.height();
  const double below = height;
  frame.origin.y = visible ? below : flush;
  // Placed at the start position before animating, so the slide covers the full way wherever the
  // content was left.
  contentView_->setFrame(frame);
  const auto content = contentView_;
  const std::weak_ptr<GiftPanelViewController> weak = self();
  ui::animate(
      kSlideSeconds,
      [&] {
        auto f = content->frame();
        f.origin.y = visible ? flush : below;
        content->setFrame(f);
      },
      [weak, visible](bool /*finished*/) {
        // The slide may end after the panel is gone, in which case no one is told.
        auto p = weak.lock();
        if (!p) return;
        if (auto d = p->delegate()) d->giftViewAnimationDifFinished(visible);
      });
}

void GiftPanelViewController::onRecharge(ui::Control& /*sender*/) {
  auto d = delegate();
  // A logged-out user is sent to the login through the delegate, and the recharge event is then
  // not counted.
  if (d && !services_->isLogin()) {
    d->needLoginFirstWithGiftController();
    return;
  }
  platform::Analytics::shared().event("enterEncharge", {{"label", "礼物选择面板"}});
  if (d) d->rechargeButtonPressed();
}

void GiftPanelViewController::onClickCloseGiftPanelButton(ui::Control& /*sender*/) {
  if (auto d = delegate()) d->giftViewHideButtonDidSelected();
}

void GiftPanelViewController::onTapToHideGiftView(ui::Control& /*sender*/) {
  // When ending the count input returns true, the tap is used up by that and the panel stays open;
  // otherwise the tap closes it.
  if (inputGiftNumberResignFirstResponder()) return;
  if (auto d = delegate()) d->giftViewHideButtonDidSelected();
}

// ---- Receivers --------------------------------------------------------------------------------------------

void GiftPanelViewController::loadUserSelectInfo() {
  // Reads the room's list anew and makes its first user the receiver. An empty list leaves the
  // earlier receiver in place.
  if (context_ && context_->members) contactUserList_ = context_->members->giftPanelUserList();
  if (!contactUserList_.empty()) loadSelectedUserItem(contactUserList_.front());
}

// The common way to set a receiver, from the list's front or from the user's pick. A null user is
// ignored, and the send button is checked again because it depends on the receiver.
void GiftPanelViewController::loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) {
  if (!user) return;
  selectedUserItem_ = user;
  if (selectedUserNameLabel_) selectedUserNameLabel_->setText(user->userName);
  loadSendButtonEnableStatus();
}

void GiftPanelViewController::onContactUserListChanged() {
  // A receiver fixed by the room, or any source other than the list, must not be replaced when the
  // list changes.
  if (controllerType_ != ReceiverSource::kChosenFromList) return;
  loadUserSelectInfo();
  if (userListPopView_) {
    // An open pick list gets the new users at once, so a row does not stand for an outdated entry.
    userListPopView_->setContactUserList(contactUserList_);
    userListPopView_->reloadContentData();
  }
}

void GiftPanelViewController::onShowUserListView(ui::Control& /*sender*/) {
  // Ends typing first, then acts as a toggle: a second press closes the open list instead of
  // making another.
  inputGiftNumberResignFirstResponder();
  if (userSelectPanelIsShow_) {
    closeUserPopList(true);
    return;
  }
  userListPopView_ = QVUserListPopView::make(contactUserList_, kPickListFrame);
  userListPopView_->setDelegate(self());
  userListPopView_->setContentDelegate(self());
  userListPopView_->presentPointingAtView(userSelectButton_, view(), true);
  userListPopView_->addViewContent();
  userSelectPanelIsShow_ = true;
  setUserSelectButtonImages();
}

void GiftPanelViewController::didSelectedRowUserItem(const PickUser& user) {
  loadSelectedUserItem(user);
  closeUserPopList(true);
}

// The pop-up is already going away by itself here, so only the state is reset; closeUserPopList()
// is the path that dismisses it from code.
void GiftPanelViewController::popTipViewWasDismissedByUser(ui::PopTipView& /*popTipView*/) {
  userListPopView_.reset();
  userSelectPanelIsShow_ = false;
  setUserSelectButtonImages();
}

void GiftPanelViewController::closeUserPopList(bool animated) {
  // Dismissed before the reset, since the pointer is needed for the call. With no pop-up open the
  // rest just restores the closed state.
  if (userListPopView_) userListPopView_->dismissAnimated(animated);
  userListPopView_.reset();
  userSelectPanelIsShow_ = false;
  setUserSelectButtonImages();
}

void GiftPanelViewController::setUserSelectButtonImages() {
  if (!userSelectButton_) return;
  // The images follow userSelectPanelIsShow_, so callers change the flag first and then call this.
  const bool open = userSelectPanelIsShow_;
  userSelectButton_->setBackgroundImage(
      ui::Image::named(open ? "live_giftwithnumberkeyboardbtn_normal@2x.png" : "live_gifttarget_normal@2x.png"),
      ui::ControlStateNormal);
  userSelectButton_->setBackgroundImage(
      ui::Image::named(open ? "live_giftwithnumberkeyboardbtn_highlight@2x.png" : "live_gifttarget_highlight@2x.png"),
      ui::ControlStateHighlighted);
}
