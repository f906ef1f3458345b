/*
 * Runs the settings menu and the cache cleaning button below it. SettingsMenu decides which rows
 * exist and where they lead; this screen draws them, pushes the chosen screen or opens the store
 * page. Measuring and clearing the cache run in the background through the two functions in
 * caches_, and their results return to the main thread, where cacheSize_, cleaning_ and the button
 * title are changed. Cleaning goes from the button to a question, then to the clearing, and ends
 * with a message.
 */
#include "account/settings/SystemSettingsViewController.h"

#include "account/ServProvisionViewController.h"
#include "account/personal/PersonalHomeTableCell.h"
#include "account/settings/AboutViewController.h"
#include "account/settings/FeedbackViewController.h"
#include "account/settings/PushNotificationsSettingViewController.h"
#include "account/settings/SettingsHooks.h"
#include "dataservice/ApplicationCaches.h"
#include "dataservice/Dispatch.h"
#include "foundation/KuvSkinManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kSettingsBackground = ui::Color::rgb255(245, 240, 240);
constexpr double kSettingsFooterHeight = 90;
constexpr ui::Rect kSettingsCleanButtonFrame{10, 15, 300, 40};
constexpr double kSettingsHeaderHeight = 25;
// The sections stand apart by this much.
constexpr double kSettingsSectionGap = 12;
}  // namespace

// The functions look up the shared caches when they are called, not when this pair is made.
SystemSettingsViewController::Caches SystemSettingsViewController::applicationCaches() {
  return {.sizeInBytes = [] { return ApplicationCaches::shared().sizeInBytes(); },
          .clear = [] { ApplicationCaches::shared().clear(); }};
}

std::shared_ptr<SystemSettingsViewController> SystemSettingsViewController::make(const std::string& channelId,
                                                                                 Caches caches) {
  // Only the exact string "0" selects the menu without the update row.
  return std::make_shared<SystemSettingsViewController>(channelId == "0", std::move(caches));
}

SystemSettingsViewController::SystemSettingsViewController(bool isChannalZero, Caches caches)
    : BaseUIViewController(kLayoutName), isChannalZero_(isChannalZero), caches_(std::move(caches)) {}

SystemSettingsViewController::~SystemSettingsViewController() {
  // The table may be held elsewhere and outlive the screen, so it is left with no data source or
  // delegate.
  if (systemSettingTableView_) {
    systemSettingTableView_->setDataSource({});
    systemSettingTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
  }
}

std::weak_ptr<SystemSettingsViewController> SystemSettingsViewController::weakSelf() {
  // Needs a shared_ptr owner, so it cannot be used in the constructor or the destructor.
  return std::static_pointer_cast<SystemSettingsViewController>(shared_from_this());
}

const ui::LayoutBindings& SystemSettingsViewController::layoutBindings() const {
  using C = SystemSettingsViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("systemSettingTableView", &C::systemSettingTableView_)
                                              .action("backButtonEvent:", &C::backButtonEvent);
  return table;
}

void SystemSettingsViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  view()->setBackgroundColor(kSettingsBackground);
  // The table comes from the layout; without it there is nothing to hang the footer and its button
  // on, and no measurement starts.
  if (!systemSettingTableView_) return;
  const auto self = std::static_pointer_cast<SystemSettingsViewController>(shared_from_this());
  systemSettingTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  systemSettingTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  systemSettingTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  systemSettingTableView_->setBackgroundColor(ui::Color::clear());
  systemSettingTableView_->setRowHeight(SettingsMenu::kRowHeight);
  footView_ =
      std::make_shared<ui::View>(ui::Rect{0, 0, systemSettingTableView_->bounds().width(), kSettingsFooterHeight});
  footView_->setBackgroundColor(ui::Color::clear());
  cleanCacheBtn_ = std::make_shared<ui::Button>(kSettingsCleanButtonFrame);
  const auto& skin = KuvSkinManager::sharedManager();
  cleanCacheBtn_->setBackgroundImage(skin.imageNamed("person_cleancachebtn_normal"), ui::ControlStateNormal);
  cleanCacheBtn_->setBackgroundImage(skin.imageNamed("person_cleancachebtn_highlight"), ui::ControlStateHighlighted);
  cleanCacheBtn_->setTag(kCleanButtonTag);
  // On the first load cacheSize_ is still empty, so the title shows the measuring text until the
  // callback below replaces it.
  cleanCacheBtn_->setTitle(reloadDisplayCacheView(), ui::ControlStateNormal);
  cleanCacheBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  cleanCacheBtn_->addAction(
      "onClickToCleanCache:",
      [weak = weakSelf()](ui::Control& sender) {
        if (auto s = weak.lock()) s->onClickToCleanCache(sender);
      },
      ui::ControlEventTouchUpInside);
  footView_->addSubview(cleanCacheBtn_);
  systemSettingTableView_->setTableFooterView(footView_);
  // The result may arrive after the screen has gone or its view was unloaded. The weak pointer
  // covers the first case and the test of cleanCacheBtn_ the second; the size is kept either way
  // while the screen lives.
  calculateCacheSizeCompleted([weak = weakSelf()](const std::string& size) {
    if (auto s = weak.lock()) {
      s->cacheSize_ = size;
      if (s->cleanCacheBtn_) s->cleanCacheBtn_->setTitle(s->reloadDisplayCacheView(), ui::ControlStateNormal);
    }
  });
}

void SystemSettingsViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (!systemSettingTableView_) return;
  // A new header is made at each appearance, with the width the view has by then.
  systemSettingTableView_->setTableHeaderView(
      std::make_shared<ui::View>(ui::Rect{0, 0, view()->bounds().width(), kSettingsHeaderHeight}));
}

void SystemSettingsViewController::viewDidUnload() {
  // Dropping the views leaves cacheSize_ in place, so a view loaded again starts with the last
  // known size instead of the measuring text.
  systemSettingTableView_ = nullptr;
  footView_ = nullptr;
  cleanCacheBtn_ = nullptr;
  BaseUIViewController::viewDidUnload();
}

std::string SystemSettingsViewController::reloadDisplayCacheView() const {
  return std::string(kCleanTitle) + " " + (cacheSize_.empty() ? std::string(kMeasuring) : cacheSize_);
}

void SystemSettingsViewController::calculateCacheSizeCompleted(std::function<void(const std::string&)> completed) {
  // The task takes copies of the functions and never touches the screen, so it can run on after
  // the screen is destroyed. A missing sizeInBytes counts as 0 bytes and reads "0M".
  Dispatch::toBackground([sizeInBytes = caches_.sizeInBytes, completed = std::move(completed)] {
    const std::string text = SettingsMenu::cacheSizeText(sizeInBytes ? sizeInBytes() : 0);
    // The callback changes the screen's state, so it has to run on the main thread.
    Dispatch::toMain([completed, text] { completed(text); });
  });
}

void SystemSettingsViewController::onClickToCleanCache(ui::Control& /*sender*/) {
  // The alert gets the screen weakly as its delegate; the answer comes back through commandAlert.
  auto alert = CommandAlertView::create(std::string(kCleanQuestion), std::nullopt, weakSelf(), 0);
  if (!alert) return;
  alert->setTag(kCleanAlertTag);
  alert->show();
}

void SystemSettingsViewController::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  // The tag ties the answer to the cleaning question, and only the right button confirms it.
  if (alert.tag() != kCleanAlertTag || clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  // A second confirmation during a running clearing is dropped, so only one clearing and one
  // waiting display are active. The flag is set and reset on the main thread and needs no lock.
  if (cleaning_) return;
  showWaitingHUDWithText(kCleaning);
  cleanAllCacheData();
}

void SystemSettingsViewController::cleanAllCacheData() {
  cleaning_ = true;
  // The screen is kept until the clearing has reported back; its last hold is let go on main.
  Dispatch::toBackground([self = weakSelf().lock(), clear = caches_.clear]() mutable {
    if (clear) clear();
    // The pointer is moved on rather than copied, so the background task keeps no hold. This needs
    // the mutable lambda: in a const one, std::move would copy, and the screen could be destroyed
    // off the main thread.
    Dispatch::toMain([self = std::move(self)] { self->showCleanAllCacheDataAlertViewText(); });
  });
}

void SystemSettingsViewController::showCleanAllCacheDataAlertViewText() {
  cleaning_ = false;
  hideWaitingHUD();
  // The message depends on the size before the clearing, so it must be chosen before cacheSize_ is
  // overwritten. A size still being measured is empty, not "0M", and gets the ordinary message.
  showAutoDismissTextAlert(std::string(cacheSize_ == "0M" ? kCleanedWhenEmpty : kCleaned));
  // The new size is set directly, without measuring again.
  cacheSize_ = "0M";
  if (cleanCacheBtn_) cleanCacheBtn_->setTitle(reloadDisplayCacheView(), ui::ControlStateNormal);
}

int SystemSettingsViewController::numberOfSectionsInTableView(ui::TableView& /*table*/) {
  return SettingsMenu::kSectionCount;
}

int SystemSettingsViewController::numberOfRowsInSection(ui::TableView& /*table*/, int section) {
  return SettingsMenu::rowCount(section, isChannalZero_);
}

std::shared_ptr<ui::TableViewCell> SystemSettingsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<PersonalHomeTableCell>(
      table.dequeueReusableCellWithIdentifier(PersonalHomeTableCell::kIdentifier));
  if (!cell) cell = PersonalHomeTableCell::make(kRowLayoutName);
  // The table needs a cell in any case, so a layout that yields none is answered with a plain,
  // empty one.
  if (!cell) return std::make_shared<ui::TableViewCell>(PersonalHomeTableCell::kIdentifier);
  const int section = indexPath.section;
  const int row = indexPath.row;
  // A part that the layout did not connect is null and is skipped.
  const auto hide = [](const auto& part, bool hidden) {
    if (part) part->setHidden(hidden);
  };
  // A reused cell may bring lines from its former position, so they are removed before the new
  // ones are chosen. The single row of section 0 is both first and last and gets both lines.
  cell->removeCustomSeparateLine();
  if (row == 0) cell->addCustomSeparateLineFirstCell();
  if (row + 1 == SettingsMenu::rowCount(section, isChannalZero_)) cell->addCustomSeparateLine();
  // Both are hidden for every row first, so a cell that once served as the update row does not
  // keep them; the update row then shows exactly one of the two.
  hide(cell->updataBtn, true);
  hide(cell->versionLab, true);
  if (section == 0) {
    hide(cell->redLabel, true);
  } else {
    hide(cell->detaiLab, true);
    hide(cell->arrowImgView, false);
    if (section == 2) hide(cell->redLabel, true);
  }
  if (SettingsMenu::isUpdateRow(section, row, isChannalZero_)) {
    hide(cell->arrowImgView, true);
    const auto& haveNewVersion = SettingsHooks::shared().haveNewVersion;
    // An uninstalled hook counts as no newer version, so the version label is shown.
    const bool newer = haveNewVersion && haveNewVersion();
    hide(cell->updataBtn, !newer);
    hide(cell->versionLab, newer);
  }
  cell->loadCellData(SettingsMenu::row(section, row, isChannalZero_).title);
  return cell;
}

std::optional<double> SystemSettingsViewController::heightForHeaderInSection(ui::TableView& /*table*/, int section) {
  // The first section needs no gap, because the 25 pt table header view already stands above it.
  return section == 0 ? 0 : kSettingsSectionGap;
}

std::optional<double> SystemSettingsViewController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                            ui::IndexPath /*indexPath*/) {
  return SettingsMenu::kRowHeight;
}

void SystemSettingsViewController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  // The review row has the destination kNone, so after the store page is opened the lookup below
  // yields null and nothing is pushed.
  if (SettingsMenu::isReviewRow(indexPath.section, indexPath.row)) openStorePage();
  if (auto screen = screenFor(SettingsMenu::row(indexPath.section, indexPath.row, isChannalZero_).destination)) {
    customPushViewController(screen);
  }
}

void SystemSettingsViewController::openStorePage() {
  const auto& storePageUrl = SettingsHooks::shared().storePageUrl;
  // An uninstalled hook gives an empty address, which opens nothing.
  const std::string url = storePageUrl ? storePageUrl() : std::string();
  // A page the system cannot open is left alone.
  auto& application = ui::Application::shared();
  if (!url.empty() && application.canOpenURL(url)) application.openURL(url);
}

// Each selection makes a new screen. For the push settings this matters: that screen stores and
// sends its rule when it is destroyed, so holding on to it here would delay that.
std::shared_ptr<ui::ViewController> SystemSettingsViewController::screenFor(SettingsDestination destination) const {
  switch (destination) {
    case SettingsDestination::kNone:
      return nullptr;
    case SettingsDestination::kPushSettings:
      return PushNotificationsSettingViewController::make();
    case SettingsDestination::kFeedback:
      return FeedbackViewController::make();
    case SettingsDestination::kTerms:
      return ServProvisionViewController::make();
    case SettingsDestination::kAbout:
      return AboutViewController::make();
  }
  // Reached only by a value outside the enumeration; the caller treats null as nothing to open.
  return nullptr;
}

void SystemSettingsViewController::backButtonEvent(ui::Control& /*sender*/) { customPopViewController(); }
