/*
 * Shows one or two grouped table sections and turns their state into a push rule. Loading the view
 * asks the desktop whether notifications can be shown, creates both switches, sets the quiet
 * switch from the rule the manager holds, and then attaches the table, which takes its rows and
 * footers from this object. The switches are the working state: flipping one sends nothing. The
 * destructor reads them back through ruleFromScreen and hands the result to the manager, so the
 * rule leaves only when the screen is destroyed.
 */
#include "account/settings/PushNotificationsSettingViewController.h"

#include "account/settings/PushNotificationsSettingTableCell.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kPushScreenBackground = ui::Color::rgb255(245, 240, 240);
constexpr ui::Color kPushScreenSwitchGrey = ui::Color::rgb255(214, 214, 214);
constexpr ui::Color kPushScreenSwitchOn{1.0, 0.392, 0.889, 1.0};
constexpr double kPushScreenFooterMargin = 30;
constexpr double kPushScreenFooterFontSize = 13;
constexpr char kFixedShake[] = "0";
constexpr char kQuietStart[] = "22:00";
constexpr char kQuietEnd[] = "8:00";

// Rules carry booleans as the strings "1" and "0"; initPushSettingInfo compares with the same "1"
// when it reads one back.
const char* flag(bool on) { return on ? "1" : "0"; }
}  // namespace

std::shared_ptr<PushNotificationsSettingViewController> PushNotificationsSettingViewController::make(
    std::shared_ptr<PushNotifiSettingManager> manager) {
  return std::make_shared<PushNotificationsSettingViewController>(std::move(manager));
}

PushNotificationsSettingViewController::PushNotificationsSettingViewController(
    std::shared_ptr<PushNotifiSettingManager> manager)
    : BaseUIViewController(kLayoutName), manager_(std::move(manager)) {
  // A rule that arrives after the screen opened leaves the switch as the user sees it.
  ruleChanged_ = platform::NotificationCenter::defaultCenter().observe(PushNotificationSettingChangedNotification,
                                                                       nullptr, [](const platform::Notification&) {});
}

// Both switches are created in viewDidLoad, so a null one means the view never loaded and nothing
// is written. Shared ownership has already ended here, so shared_from_this would throw;
// ruleFromScreen works because it reads plain members only.
PushNotificationsSettingViewController::~PushNotificationsSettingViewController() {
  if (tableView_) {
    tableView_->setDataSource({});
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
  }
  // A screen never shown has no state to store.
  if (!manager_ || !oviceSwitch_ || !distractionFreeSwitch_) return;
  const PushSettingItem rule = ruleFromScreen();
  // Cancelling comes before the send, so that it concerns earlier requests and not the one made
  // for this rule.
  manager_->cancelPreviousSettingRequest();
  manager_->savePushSettingItem(rule);
  manager_->sendSetPushSettingRequest(rule);
}

const ui::LayoutBindings& PushNotificationsSettingViewController::layoutBindings() const {
  using C = PushNotificationsSettingViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("contentView", &C::contentView_)
                                              .action("onBack:", &C::onBack);
  return table;
}

void PushNotificationsSettingViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  view()->setBackgroundColor(kPushScreenBackground);
  // Read once per view load: a change in the desktop settings while the screen is open alters
  // neither the sections nor isOpen in the rule.
  isReciveNotification_ = ui::Application::shared().canShowNotifications();
  oviceSwitch_ = std::make_shared<ui::Switch>();
  oviceSwitch_->setOn(true);
  distractionFreeSwitch_ = std::make_shared<ui::Switch>();
  distractionFreeSwitch_->setActiveColor(kPushScreenSwitchGrey);
  distractionFreeSwitch_->setInactiveColor(kPushScreenSwitchGrey);
  distractionFreeSwitch_->setOnTintColor(kPushScreenSwitchOn);
  distractionFreeSwitch_->setThumbShadowColor(ui::Color::black());
  distractionFreeSwitch_->setOn(true);
  // Needs the switches above, since it dereferences distractionFreeSwitch_. With no manager or no
  // stored rule, the switch keeps the on position set just before.
  initPushSettingInfo();
  loadTableView();
}

void PushNotificationsSettingViewController::initPushSettingInfo() {
  if (!manager_) return;
  manager_->getPushSettingrule();
  // Uses whatever rule the manager holds right after the request. A rule without mdr counts as "",
  // which is not "1", so the switch goes off; only a missing rule leaves it on.
  if (const auto& rule = manager_->pushSettingItem()) {
    distractionFreeSwitch_->setOn(rule->mdr.value_or("") == "1");
  }
}

void PushNotificationsSettingViewController::loadTableView() {
  // Without a contentView outlet in the layout, the table fills the root view instead.
  const auto area = contentView_ ? contentView_ : view();
  if (!tableView_) tableView_ = std::make_shared<ui::TableView>(area->bounds(), ui::TableViewStyle::Grouped);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // shared_from_this requires the screen to be owned by a shared_ptr, as make arranges. The table
  // gets weak pointers because the screen owns the table, and strong ones would keep both alive.
  const auto self = std::static_pointer_cast<PushNotificationsSettingViewController>(shared_from_this());
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  area->addSubview(tableView_);
}

PushSettingItem PushNotificationsSettingViewController::ruleFromScreen() const {
  PushSettingItem rule;
  rule.isOpen = flag(isReciveNotification_);
  rule.shake = kFixedShake;
  // A null switch gives "0". For example, notifications allowed, the first switch on and the quiet
  // switch off give isOpen "1", ring "1" and mdr "0".
  rule.ring = flag(oviceSwitch_ && oviceSwitch_->isOn());
  rule.mdr = flag(distractionFreeSwitch_ && distractionFreeSwitch_->isOn());
  // The quiet hours are constants and go into the rule even when mdr is "0".
  rule.mdrStart = kQuietStart;
  rule.mdrEnd = kQuietEnd;
  return rule;
}

int PushNotificationsSettingViewController::numberOfSectionsInTableView(ui::TableView& /*table*/) {
  // Section 1, the quiet switch, exists only while notifications can be shown; the index therefore
  // decides the row and the footer in the methods below.
  return isReciveNotification_ ? 2 : 1;
}

int PushNotificationsSettingViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> PushNotificationsSettingViewController::cellForRowAtIndexPath(
    ui::TableView& table, ui::IndexPath indexPath) {
  // The cast also turns an empty dequeue result or a cell of another class into null, and both
  // cases lead to a new cell.
  auto cell = std::dynamic_pointer_cast<PushNotificationsSettingTableCell>(
      table.dequeueReusableCellWithIdentifier(PushNotificationsSettingTableCell::kReuseIdentifier));
  if (!cell) cell = PushNotificationsSettingTableCell::make();
  if (indexPath.section == 0) {
    cell->setTableCellTitle(kReceiveTitle, kClosed);
    cell->hiddenSecondTitle(isReciveNotification_);
    // A reused cell may still carry the switch from section 1, so the accessory is cleared
    // explicitly.
    cell->setAccessoryView(nullptr);
  } else {
    cell->setTableCellTitle(kQuietTitle);
    // The same switch object is handed out each time, so its position survives a table reload.
    cell->setAccessoryView(distractionFreeSwitch_);
  }
  return cell;
}

std::string PushNotificationsSettingViewController::footerText(int section) const {
  return section == 0 ? kReceiveFooter : kQuietFooter;
}

double PushNotificationsSettingViewController::heightWithString(const std::string& text, const ui::Font& font) {
  std::string shown = text;
  // Each five-character "<br/>" becomes two characters. The search resumes at the replacement,
  // which contains no "<", so the loop moves on and ends: "a<br/>b" becomes "a\r\nb".
  for (size_t at = shown.find("<br/>"); at != std::string::npos; at = shown.find("<br/>", at)) {
    shown.replace(at, 5, "\r\n");
  }
  shown += "\n";
  ui::Label measure;
  measure.setFont(font);
  // Zero lines means no limit, and the height of 1e6 below leaves the text free to wrap as far as
  // it needs.
  measure.setNumberOfLines(0);
  measure.setLineBreakMode(ui::LineBreakMode::CharWrap);
  measure.setText(shown);
  // A screen 320 pt wide leaves 320 - 2 * 30 = 260 pt for the text.
  const double width = ui::Screen::main().bounds().width() - 2 * kPushScreenFooterMargin;
  return measure.sizeThatFits({width, 1e6}).height;
}

std::optional<double> PushNotificationsSettingViewController::heightForFooterInSection(ui::TableView& /*table*/,
                                                                                       int section) {
  return heightWithString(footerText(section), ui::Font::systemFont(kPushScreenFooterFontSize));
}

std::shared_ptr<ui::View> PushNotificationsSettingViewController::viewForFooterInSection(ui::TableView& /*table*/,
                                                                                         int section) {
  const auto font = ui::Font::systemFont(kPushScreenFooterFontSize);
  // The same text and font as in heightForFooterInSection, so the view is as tall as the space the
  // table reserves. The label below must keep the measured width and wrapping, or its lines would
  // break differently from the measurement.
  const double height = heightWithString(footerText(section), font);
  const double width = ui::Screen::main().bounds().width();
  auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, height});
  auto label =
      std::make_shared<ui::Label>(ui::Rect{kPushScreenFooterMargin, 0, width - 2 * kPushScreenFooterMargin, height});
  label->setFont(font);
  label->setTextColor(ui::Color::rgb255(128, 128, 128));
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::CharWrap);
  label->setBackgroundColor(ui::Color::clear());
  label->setText(footerText(section));
  footer->addSubview(label);
  return footer;
}

// Popping stores nothing itself; the destructor does that once the last hold on the screen is
// released.
void PushNotificationsSettingViewController::onBack(ui::Control& /*sender*/) { customPopViewController(); }
