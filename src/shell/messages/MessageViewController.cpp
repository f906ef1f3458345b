#include "shell/messages/MessageViewController.h"

#include "dataservice/NoticeRequests.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"
#include "shell/messages/MessageDetailViewController.h"
#include "shell/messages/MessageTableCell.h"
#include "shell/messages/NoticeRules.h"
#include "shell/messages/NoticeTipsManager.h"

namespace ui = platform::ui;

namespace {
constexpr double kTabEmptyTipPictureWidth = 116;
constexpr double kTabEmptyTipPictureHeight = 121;
constexpr double kTabEmptyTipLabelWidth = 160;
constexpr double kTabEmptyTipLabelHeight = 40;
constexpr double kTabEmptyTipGap = 15;
constexpr ui::Color kTabEmptyTipColour = ui::Color::rgb255(141, 141, 141);
}  // namespace

std::shared_ptr<MessageViewController> MessageViewController::make() {
  auto screen = std::make_shared<MessageViewController>();
  screen->registerObservers();
  return screen;
}

MessageViewController::MessageViewController() : SmartRefreshTableViewController(kLayoutName) {}

MessageViewController::~MessageViewController() = default;

const ui::LayoutBindings& MessageViewController::layoutBindings() const {
  using C = MessageViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(SmartRefreshTableViewController::layoutBindings())
                                              .outlet("contentView", &C::contentView_);
  return table;
}

void MessageViewController::registerObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<MessageViewController> weak = std::static_pointer_cast<MessageViewController>(shared_from_this());
  const auto on = [&](const char* name, void (MessageViewController::*handler)()) {
    observers_.push_back(center.observe(
        name, nullptr, platform::bindWeak(weak, [handler](MessageViewController& self, const platform::Notification&) {
          (self.*handler)();
        })));
  };
  on(UserLoginSuccessNotification, &MessageViewController::userLogStateChanaged);
  on(NSUserLogOutNoticication, &MessageViewController::userLogStateChanaged);
  on(MessageGotNewMessageNotification, &MessageViewController::sendNetRequestToServer);
}

void MessageViewController::viewDidLoad() {
  SmartRefreshTableViewController::viewDidLoad();
  showHeader(true, std::make_shared<ui::View>(ui::Rect{0, 0, view()->bounds().width(), kHeaderHeight}));
  showWaitingHUDInView(contentView_ ? contentView_ : view());
  sendNetRequestToServer();
  hideFootView(true);
}

void MessageViewController::viewDidUnload() {
  contentView_ = nullptr;
  emptyTipImgView_ = nullptr;
  tipsLabel_ = nullptr;
  SmartRefreshTableViewController::viewDidUnload();
}

void MessageViewController::sendNetRequestToServer() {
  isRefresh_ = true;
  const std::weak_ptr<MessageViewController> weak = std::static_pointer_cast<MessageViewController>(shared_from_this());
  NoticeRequests::requestNoticeListWithLatestId(
      messageManager_.latestSysNoticeId(), weak,
      platform::bindWeak(weak, &MessageViewController::requestNoticeListSuccess),
      platform::bindWeak(weak, &MessageViewController::requestNoticeListFail));
}

void MessageViewController::requestNoticeListSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  requestSuccess(response);
  takeCategories();
  if (!checkNetIsEnable()) showAutoDismissTextAlert(std::string(kNoNetworkTip));
  if (categories_.empty()) {
    showEmptyImgTip();
  } else {
    hideEmptyImgTip();
  }
  // The answer's counts, not the list kept: the answer may have no rows.
  std::vector<MessageItem> answered;
  if (response && response->returnDataArray) {
    for (const auto& model : *response->returnDataArray) {
      if (const auto* item = std::any_cast<MessageItem>(&model)) answered.push_back(*item);
    }
  }
  NoticeTipsManager::sharedManager()->setTotalNoticeNum(NoticeRules::unreadTotal(answered));
}

void MessageViewController::requestNoticeListFail(const ResponsePtr& response) {
  hideWaitingHUD();
  requestFail(response);
  takeCategories();
  if (categories_.empty()) {
    showEmptyImgTip();
  } else {
    hideEmptyImgTip();
  }
  showAutoDismissTextAlert(checkNetIsEnable() && response ? response->errorInfo : std::string(kNoNetworkTip));
}

void MessageViewController::takeCategories() {
  categories_.clear();
  if (responseDataArray_) {
    for (const auto& model : *responseDataArray_) {
      if (const auto* item = std::any_cast<MessageItem>(&model)) categories_.push_back(*item);
    }
  }
  if (smartRefreshTableView_) smartRefreshTableView_->reloadData();
}

void MessageViewController::userLogStateChanaged() { sendNetRequestToServer(); }

void MessageViewController::refreshMessageList() {
  hideEmptyImgTip();
  showWaitingHUDInView(contentView_ ? contentView_ : view());
  sendNetRequestToServer();
}

void MessageViewController::showEmptyImgTip() {
  if (!emptyTipImgView_) {
    const auto bounds = view()->bounds();
    emptyTipImgView_ = std::make_shared<ui::ImageView>(ui::Rect{(bounds.width() - kTabEmptyTipPictureWidth) / 2,
                                                                (bounds.height() - kTabEmptyTipPictureHeight) / 2,
                                                                kTabEmptyTipPictureWidth, kTabEmptyTipPictureHeight});
    emptyTipImgView_->setImage(KuvSkinManager::sharedManager().imageNamed("common_loadDataFailImg"));
    emptyTipImgView_->setContentMode(ui::ContentMode::Center);
    emptyTipImgView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(std::static_pointer_cast<MessageViewController>(shared_from_this()),
                   [](MessageViewController& self, ui::GestureRecognizer&) { self.refreshMessageList(); });
    emptyTipImgView_->addGestureRecognizer(tap);
    tipsLabel_ = std::make_shared<ui::Label>(ui::Rect{(bounds.width() - kTabEmptyTipLabelWidth) / 2,
                                                      emptyTipImgView_->frame().maxY() + kTabEmptyTipGap,
                                                      kTabEmptyTipLabelWidth, kTabEmptyTipLabelHeight});
    tipsLabel_->setTag(kEmptyTipLabelTag);
    tipsLabel_->setFont(ui::Font::systemFont(16));
    tipsLabel_->setTextColor(kTabEmptyTipColour);
    tipsLabel_->setTextAlignment(ui::TextAlignment::Center);
    tipsLabel_->setNumberOfLines(2);
    tipsLabel_->setText(kEmptyTip);
    view()->addSubview(emptyTipImgView_);
    view()->addSubview(tipsLabel_);
  }
  view()->bringSubviewToFront(emptyTipImgView_.get());
  view()->bringSubviewToFront(tipsLabel_.get());
}

void MessageViewController::hideEmptyImgTip() {
  if (!emptyTipImgView_) return;
  emptyTipImgView_->removeFromSuperview();
  if (tipsLabel_) tipsLabel_->removeFromSuperview();
  emptyTipImgView_ = nullptr;
  tipsLabel_ = nullptr;
}

int MessageViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(categories_.size());
}

std::optional<double> MessageViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return MessageTableCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> MessageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MessageTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // Lines are added per row, so a row is never handed out again with another row's line.
  if (!cell || indexPath.row == 0 || indexPath.row + 1 == static_cast<int>(categories_.size())) {
    cell = MessageTableCell::make(kCellIdentifier);
  }
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= categories_.size()) return cell;
  if (row == 0) cell->addCustomSeparateLineInfirstCell();
  if (row + 1 == categories_.size()) cell->addCustomSeparateLine();
  cell->loadCellDataWithItem(categories_[row]);
  return cell;
}

void MessageViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= categories_.size()) return;
  const auto& item = categories_[row];
  if (item.messageType == NoticeRules::kMicCategory && !UserManager::shareUserManager().isLogin()) {
    auto alert = CommandAlertView::create("温馨提示", "客官抱歉,您还没有登录帐号哦...",
                                          std::static_pointer_cast<MessageViewController>(shared_from_this()), 0);
    if (!alert) return;
    alert->setRightButtonTitle("登录/注册", std::nullopt, std::nullopt);
    alert->show();
    return;
  }
  if (auto cell = std::dynamic_pointer_cast<MessageTableCell>(table.cellForRowAtIndexPath(indexPath))) {
    cell->cleanNoticeMark();
  }
  customPushViewController(MessageDetailViewController::make(item));
}

void MessageViewController::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  if (clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  platform::Analytics::shared().event("login", {{"label", "上麦通知"}});
  showLoginPage();
}

void MessageViewController::showLoginPage() {
  // A page pushed from another page, which its skip pops.
  customPushViewController(ShellScreens::shared().remindLogin(
      RemindLoginViewController::PushType::kScreen, RemindLoginViewController::DragBack::kOn,
      std::static_pointer_cast<MessageViewController>(shared_from_this())));
}

void MessageViewController::userLoginSuccessDelegate() { showAutoDismissTextAlert(std::string("登录成功")); }
