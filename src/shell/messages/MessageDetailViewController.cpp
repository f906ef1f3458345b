/*
 * Shows the notices of one category in a refreshable table and acts on taps. Loading the view
 * starts a request; its answer passes through the base class into responseDataArray_, from which
 * takeNotices rebuilds notices_, the list that the row methods read. Both answer handlers then
 * choose between the time line and the empty tip by whether notices_ is empty. A successful answer
 * with notices also updates the newest seen system notice and the shared unread total.
 */
#include "shell/messages/MessageDetailViewController.h"

#include "dataservice/NoticeRequests.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "roomkit/RoomRouter.h"
#include "shell/messages/MessageDetailTableCell.h"
#include "shell/messages/NoticeRules.h"
#include "shell/messages/NoticeTipsManager.h"

namespace ui = platform::ui;

namespace {
// What a notice does when tapped ("act_type").
constexpr char kOpensWebPage[] = "1";
// A kind other than these three, such as "3", does nothing when tapped.
constexpr char kEntersRoom[] = "2";
constexpr char kOpensBrowser[] = "4";

constexpr double kDetailsEmptyTipLabelTop = 265;
constexpr double kDetailsEmptyTipLabelWidth = 160;
constexpr double kDetailsEmptyTipLabelHeight = 20;
constexpr double kDetailsEmptyTipPictureWidth = 116;
constexpr double kDetailsEmptyTipPictureHeight = 121;
// The picture is 121 high and centred at 200, so it spans 139.5 to 260.5 and ends just above the
// label at 265.
constexpr double kDetailsEmptyTipPictureCentreY = 200;
constexpr ui::Color kDetailsEmptyTipColour = ui::Color::rgb255(153, 153, 153);
}  // namespace

std::shared_ptr<MessageDetailViewController> MessageDetailViewController::make(const MessageItem& category) {
  return std::make_shared<MessageDetailViewController>(category);
}

MessageDetailViewController::MessageDetailViewController(MessageItem category)
    : SmartRefreshTableViewController(kLayoutName), messageItem_(std::move(category)) {}

MessageDetailViewController::~MessageDetailViewController() = default;

// Including the base class's bindings keeps its own outlets connected beside the ones added here.
const ui::LayoutBindings& MessageDetailViewController::layoutBindings() const {
  using C = MessageDetailViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(SmartRefreshTableViewController::layoutBindings())
                                              .outlet("contentView", &C::contentView_)
                                              .outlet("titleLabel", &C::titleLabel_)
                                              .outlet("timelingImgView", &C::timelingImgView_)
                                              .action("clickToBack:", &C::clickToBack);
  return table;
}

// The waiting sign goes up before the request starts, because sendNetRequestToServer hides it at
// once when there is no network; shown afterwards, it could stay up.
void MessageDetailViewController::viewDidLoad() {
  SmartRefreshTableViewController::viewDidLoad();
  if (timelingImgView_) timelingImgView_->setHidden(true);
  hideFootView(true);
  showWaitingHUDInView(contentView_ ? contentView_ : view());
  pullToRequestNetData();
  if (titleLabel_) titleLabel_->setText(messageItem_.messageName);
}

// Drops the views but keeps notices_. With tipsLabel_ null, the next showEmptyImgTip builds the
// tip again for the new view.
void MessageDetailViewController::viewDidUnload() {
  contentView_ = nullptr;
  titleLabel_ = nullptr;
  timelingImgView_ = nullptr;
  emptyTipImgView_ = nullptr;
  tipsLabel_ = nullptr;
  SmartRefreshTableViewController::viewDidUnload();
}

void MessageDetailViewController::sendNetRequestToServer() {
  // Without a network no request is sent and neither answer handler runs, so the waiting sign, the
  // table's refresh state and the tip are all dealt with here.
  if (!checkNetIsEnable()) {
    hideWaitingHUD();
    showAutoDismissTextAlert(std::string(kNoNetworkTip));
    if (smartRefreshTableView_) smartRefreshTableView_->requestFail();
    showEmptyImgTip();
    return;
  }
  // The screen must already be owned by a shared_ptr, as make ensures, or shared_from_this fails.
  // Binding weakly lets the screen go away while a request is pending.
  const auto weak = std::weak_ptr<MessageDetailViewController>(
      std::static_pointer_cast<MessageDetailViewController>(shared_from_this()));
  NoticeRequests::requestNoticeDetailListWithNoticeType(
      messageItem_.messageType, weak,
      platform::bindWeak(weak, &MessageDetailViewController::requestNoticeDetailListSuccess),
      platform::bindWeak(weak, &MessageDetailViewController::requestNoticeDetailListFail));
}

void MessageDetailViewController::requestNoticeDetailListSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  // The base class handles the answer first, since takeNotices reads the array it holds.
  requestSuccess(response);
  takeNotices();
  if (notices_.empty()) {
    showEmptyImgTip();
    if (timelingImgView_) timelingImgView_->setHidden(true);
    // An empty answer leaves both the saved newest id and the unread total as they were.
    return;
  }
  if (timelingImgView_) timelingImgView_->setHidden(false);
  hideEmptyImgTip();
  // The service lists notices newest first: the first is the newest system notice seen.
  if (messageItem_.messageType == NoticeRules::kSystemCategory) {
    // Taking the first notice needs a non-empty list, which the early return above guarantees.
    messageManager_.savingLatestSysNoticeId(notices_.front().messageId);
  }
  auto counter = NoticeTipsManager::sharedManager();
  counter->setTotalNoticeNum(NoticeRules::totalAfterOpening(counter->totalNoticeNum(), messageItem_.messageNum));
}

// Notices still held in the base class's array stay on show after a failure; the tip appears only
// when there are none. The seen id and the unread total are not touched.
void MessageDetailViewController::requestNoticeDetailListFail(const ResponsePtr& response) {
  hideWaitingHUD();
  requestFail(response);
  takeNotices();
  if (timelingImgView_) timelingImgView_->setHidden(notices_.empty());
  if (notices_.empty()) {
    showEmptyImgTip();
  } else {
    hideEmptyImgTip();
  }
}

// Rebuilds the list from scratch, so repeated answers add no duplicates. A null array gives an
// empty list, and the table reloads in either case to keep its rows matched to notices_.
void MessageDetailViewController::takeNotices() {
  notices_.clear();
  if (responseDataArray_) {
    for (const auto& model : *responseDataArray_) {
      // The pointer form of any_cast gives null for another type, so such entries are skipped
      // instead of throwing.
      if (const auto* item = std::any_cast<MessageDetailItem>(&model)) notices_.push_back(*item);
    }
  }
  if (smartRefreshTableView_) smartRefreshTableView_->reloadData();
}

void MessageDetailViewController::clickToBack(ui::Control& /*sender*/) { customPopViewController(); }

std::string MessageDetailViewController::emptyTipText() const { return tipsLabel_ ? tipsLabel_->text() : ""; }

bool MessageDetailViewController::showsTimeLine() const { return timelingImgView_ && !timelingImgView_->isHidden(); }

// May be called repeatedly: tipsLabel_ marks whether the tip exists, and label and picture are
// created and dropped together. The tip lies in the table when there is one, otherwise in the
// screen's view.
void MessageDetailViewController::showEmptyImgTip() {
  const auto list = smartRefreshTableView_ ? std::static_pointer_cast<ui::View>(smartRefreshTableView_) : view();
  if (!tipsLabel_) {
    // Both parts are centred on the list's width at creation: at 320 the label starts at 80 and
    // the picture at 102.
    const double width = list->bounds().width();
    tipsLabel_ =
        std::make_shared<ui::Label>(ui::Rect{(width - kDetailsEmptyTipLabelWidth) / 2, kDetailsEmptyTipLabelTop,
                                             kDetailsEmptyTipLabelWidth, kDetailsEmptyTipLabelHeight});
    tipsLabel_->setFont(ui::Font::systemFont(16));
    tipsLabel_->setTextColor(kDetailsEmptyTipColour);
    tipsLabel_->setTextAlignment(ui::TextAlignment::Center);
    tipsLabel_->setText(NoticeRules::emptyDetailsText(messageItem_.messageType));
    emptyTipImgView_ = std::make_shared<ui::ImageView>(ui::Rect{
        (width - kDetailsEmptyTipPictureWidth) / 2, kDetailsEmptyTipPictureCentreY - kDetailsEmptyTipPictureHeight / 2,
        kDetailsEmptyTipPictureWidth, kDetailsEmptyTipPictureHeight});
    emptyTipImgView_->setImage(KuvSkinManager::sharedManager().imageNamed("common_loadDataFailImg"));
    list->addSubview(tipsLabel_);
    list->addSubview(emptyTipImgView_);
  }
  list->bringSubviewToFront(emptyTipImgView_.get());
}

// Clearing the pointers as well as removing the views makes showsEmptyTip false and lets a later
// tip be built anew.
void MessageDetailViewController::hideEmptyImgTip() {
  if (emptyTipImgView_) emptyTipImgView_->removeFromSuperview();
  if (tipsLabel_) tipsLabel_->removeFromSuperview();
  emptyTipImgView_ = nullptr;
  tipsLabel_ = nullptr;
}

int MessageDetailViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(notices_.size());
}

std::optional<double> MessageDetailViewController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                           ui::IndexPath indexPath) {
  // A negative row becomes a huge unsigned number, so the single comparison below catches rows on
  // both sides of the range.
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= notices_.size()) return NoticeRules::kOneLineRowHeight;
  // The cell uses the same rule for its layout, so the row and its contents agree on the height.
  return NoticeRules::detailRowHeight(notices_[row].messageContent);
}

std::shared_ptr<ui::TableViewCell> MessageDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath) {
  // The cast gives null when nothing is waiting for reuse or the cell is of another type; a new
  // one is then made.
  auto cell = std::dynamic_pointer_cast<MessageDetailTableCell>(
      table.dequeueReusableCellWithIdentifier(MessageDetailTableCell::kReuseIdentifier));
  if (!cell) cell = MessageDetailTableCell::make();
  // If the layout can't be loaded, the table still receives a plain, empty cell.
  if (!cell) return std::make_shared<ui::TableViewCell>(MessageDetailTableCell::kReuseIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < notices_.size()) cell->loadCellDataWithItem(notices_[row]);
  return cell;
}

void MessageDetailViewController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  // A row that is no longer in the list is ignored.
  if (row >= notices_.size()) return;
  const auto& notice = notices_[row];
  auto& analytics = platform::Analytics::shared();
  if (notice.messageType == kOpensWebPage) {
    // Only web addresses open in the app's page (which sends the login cookies to the
    // service's own hosts only).
    if (!NoticeRules::isWebAddress(notice.messageParam)) return;
    // The router may give no page; then nothing is pushed, though the event below is still
    // recorded.
    if (auto page = RoomRouter::shared().screenFor(WebPageRoute{notice.messageParam})) customPushViewController(page);
    analytics.event("systemNoticeClick", {{"活动web页", notice.messageActiveId}});
  } else if (notice.messageType == kEntersRoom) {
    analytics.event("enterRoom", {{"label", "上麦通知(App)"}});
    auto room = std::make_shared<QVRoomItem>();
    // For a room notice the parameter is the room's id, the only field filled in before entering.
    room->roomId = notice.messageParam;
    enterLiveRoomWithRoomItem(room, std::nullopt);
  } else if (notice.messageType == kOpensBrowser) {
    analytics.event("systemNoticeClick", {{"活动web页", notice.messageActiveId}});
    // Here the event comes before the address check, so a tap is counted even if the browser isn't
    // opened.
    if (NoticeRules::isWebAddress(notice.messageParam)) ui::Application::shared().openURL(notice.messageParam);
  }
}
