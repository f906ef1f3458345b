/*
 * Builds a pointer bubble sized to its users and fills it with a table of their names. make()
 * works out the frame and creates the bubble; addViewContent() then creates the table controller,
 * which reads its rows from the bubble over weak links. A tapped row goes from the table to the
 * bubble and on to the opener's content delegate. The bubble holds the user list, so a replaced
 * list shows after reloadContentData().
 */
#include "roomkit/QVUserListPopView.h"

#include <algorithm>

#include "dataservice/UserItem.h"
#include "foundation/KuvSkinManager.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace ui = platform::ui;

namespace {

// The name label: 20 in, 7 down, 100 wide (125 for the song-request lists), 15 high.
constexpr ui::Rect kNameLabelFrame{20, 7, 100, 15};
constexpr double kWideNameLabelWidth = 125;
constexpr ui::Color kNameColor = ui::Color::rgb255(206, 207, 208);
constexpr ui::Color kPressedColor = ui::Color::rgb255(62, 64, 67);
constexpr double kNameFontSize = 13;
// The bullet and the separator line of a row.
constexpr ui::Rect kBulletFrame{5, 10, 10, 10};
// Lies on the last point of the 30-point row.
constexpr ui::Rect kSeparatorFrame{0, 29, CustomCell::kWidth, 1};
// The table's frame inside the list.
constexpr double kContentLeft = 8;
constexpr double kContentTop = 14;
// With 8 points on the left this leaves 7 on the right; the 22 below, less the 14 on top, leaves 8
// at the bottom.
constexpr double kContentNarrower = 15;
constexpr double kContentLower = 22;

}  // namespace

// ---- CustomCell ---------------------------------------------------------------------------------

CustomCell::CustomCell(std::string reuseIdentifier, const ui::Rect& nameLabelFrame)
    : ui::TableViewCell(std::move(reuseIdentifier)), namaLabel(std::make_shared<ui::Label>(nameLabelFrame)) {
  setFrame(ui::Rect{0, 0, kWidth, kHeight});
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(ui::Color::clear());
  namaLabel->setTextColor(kNameColor);
  namaLabel->setFont(ui::Font::systemFont(kNameFontSize));
  namaLabel->setTextAlignment(ui::TextAlignment::Left);
  namaLabel->setBackgroundColor(ui::Color::clear());
  const auto& skin = KuvSkinManager::sharedManager();
  auto bullet = std::make_shared<ui::ImageView>(kBulletFrame);
  bullet->setImage(skin.imageNamed("live_useListDefaultBg.png"));
  auto separator = std::make_shared<ui::ImageView>(kSeparatorFrame);
  separator->setImage(skin.imageNamed("live_userListseparator.png"));
  contentView()->addSubview(bullet);
  contentView()->addSubview(separator);
  contentView()->addSubview(namaLabel);
}

void CustomCell::draw(ui::GraphicsContext& context, const ui::Rect& dirty) {
  // The fill comes before the base class draws, so it stays behind whatever that paints.
  if (isHighlighted()) context.fillRect(bounds(), kPressedColor);
  ui::TableViewCell::draw(context, dirty);
}

// ---- QVLiveTargetViewController ----------------------------------------------------------------

void QVLiveTargetViewController::loadView() {
  // One row high just to start with; addViewContent() sets the real frame.
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, CustomCell::kWidth, kRowHeight});
  setView(table);
}

void QVLiveTargetViewController::viewDidLoad() {
  auto table = tableView();
  table->setBackgroundColor(ui::Color::clear());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setRowHeight(kRowHeight);
  // shared_from_this() needs a shared_ptr to own the controller already, as make_shared in
  // addViewContent() ensures.
  table->setDataSource(std::static_pointer_cast<QVLiveTargetViewController>(shared_from_this()));
  table->setDelegate(std::static_pointer_cast<QVLiveTargetViewController>(shared_from_this()));
  nameLabelFrame = kNameLabelFrame;
  if (popViewType == kSongRequestPopType) {
    nameLabelFrame = ui::Rect{kNameLabelFrame.x(), kNameLabelFrame.y(), kWideNameLabelWidth, kNameLabelFrame.height()};
  }
}

std::shared_ptr<ui::TableView> QVLiveTargetViewController::tableView() const {
  return std::dynamic_pointer_cast<ui::TableView>(const_cast<QVLiveTargetViewController*>(this)->view());
}

void QVLiveTargetViewController::reloadData() {
  if (auto table = tableView()) table->reloadData();
}

int QVLiveTargetViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  auto source = dataSource_.lock();
  // A data source that is gone gives an empty table, and a negative count is raised to 0.
  return source ? static_cast<int>(std::max<int64_t>(0, source->numberOfRows())) : 0;
}

std::shared_ptr<ui::TableViewCell> QVLiveTargetViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<CustomCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  // The label frame is applied when a cell is created; a reused cell keeps the one it has.
  if (!cell) cell = std::make_shared<CustomCell>(kReuseIdentifier, nameLabelFrame);
  auto source = dataSource_.lock();
  // Both the item and the text are overwritten on every pass, with null and an empty name if need
  // be, so a reused cell can't show its former user.
  cell->item = source ? source->cellForUserItemAtIndex(indexPath.row) : nullptr;
  cell->namaLabel->setText(cell->item ? cell->item->userName : std::string());
  return cell;
}

std::optional<double> QVLiveTargetViewController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                          ui::IndexPath /*indexPath*/) {
  return kRowHeight;
}

void QVLiveTargetViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
  // The user is read from the cell rather than from the list, so the pick is the one the row was
  // filled with, even if the list was replaced without a reload.
  auto cell = std::dynamic_pointer_cast<CustomCell>(table.cellForRowAtIndexPath(indexPath));
  auto delegate = delegate_.lock();
  if (cell && delegate) delegate->didSelectRowAtUserItem(cell->item);
}

// ---- QVUserListPopView --------------------------------------------------------------------------

ui::Rect QVUserListPopView::listFrame(const ui::Rect& popViewFrame, std::size_t userCount, double screenHeight) {
  const double most = screenHeight == kSmallScreenHeight ? kMaxListHeightSmall : kMaxListHeight;
  // 3 users give 3 * 30 + 20 = 110. 5 users give 170, cut to 150, or to 100 on the small screen;
  // no users give 20, raised to 30.
  const double rows = static_cast<double>(userCount) * QVLiveTargetViewController::kRowHeight + kListPadding;
  return ui::Rect{popViewFrame.x(), popViewFrame.y(), popViewFrame.width(),
                  std::max(kMinListHeight, std::min(most, rows))};
}

ui::Rect QVUserListPopView::contentFrame(const ui::Rect& list) {
  return ui::Rect{list.x() + kContentLeft, list.y() + kContentTop, list.width() - kContentNarrower,
                  list.height() - kContentLower};
}

std::shared_ptr<QVUserListPopView> QVUserListPopView::make(std::vector<PickUser> users, const ui::Rect& popViewFrame) {
  // Must run before users is moved into the bubble below, as it needs the count.
  const ui::Rect list = listFrame(popViewFrame, users.size(), ui::Screen::main().bounds().height());
  auto content = std::make_shared<ui::ImageView>(ui::Rect{0, 0, list.width(), list.height()});
  content->setImage(KuvSkinManager::sharedManager().imageNamed("live_selecttargetbg.png"));
  // The table becomes a subview of this picture, so the picture has to let touches through to the
  // rows.
  content->setUserInteractionEnabled(true);
  auto pop = std::make_shared<QVUserListPopView>(std::move(content), std::move(users), popViewFrame);
  pop->setPreferredPointDirection(ui::PointDirection::Down);
  pop->setHas3DStyle(false);
  pop->setHasShadow(false);
  pop->setDismissTapAnywhere(true);
  pop->setBubbleCornerRadius(0);
  pop->setBubbleBorderWidth(0);
  pop->setHasGradientBackground(false);
  // The picture serves as the bubble's look, so the bubble's own fill is made invisible, like its
  // border, shadow and gradient above.
  pop->setBubbleColor(ui::Color::clear());
  return pop;
}

QVUserListPopView::QVUserListPopView(std::shared_ptr<ui::View> content, std::vector<PickUser> users,
                                     const ui::Rect& popViewFrame)
    : ui::PopTipView(std::move(content)), popViewFrame_(popViewFrame), contactUserList_(std::move(users)) {}

void QVUserListPopView::addViewContent() {
  // A repeated call replaces the old table; the isViewLoaded() check avoids loading a view merely
  // to remove it.
  if (contentVC_ && contentVC_->isViewLoaded()) contentVC_->view()->removeFromSuperview();
  contentVC_ = std::make_shared<QVLiveTargetViewController>();
  // Has to precede the first view() call, because viewDidLoad() picks the label width from it.
  contentVC_->popViewType = popViewType;
  const auto self = std::static_pointer_cast<QVUserListPopView>(shared_from_this());
  // The bubble owns the controller and the controller refers back weakly, so the two don't keep
  // each other alive.
  contentVC_->setDataSource(self);
  contentVC_->setDelegate(self);
  const auto content = customView();
  // Bounds start at 0,0, so a 176 by 110 list puts the table at 8,14 with a size of 161 by 88.
  const ui::Rect list = contentFrame(content->bounds());
  contentVC_->view()->setFrame(list);
  content->addSubview(contentVC_->view());
  contentVC_->reloadData();
}

void QVUserListPopView::reloadContentData() {
  // Does nothing until addViewContent() has made the table.
  if (contentVC_) contentVC_->reloadData();
}

PickUser QVUserListPopView::cellForUserItemAtIndex(int64_t index) {
  // The negative test comes first, since the cast would turn -1 into a huge index. A null result
  // shows as a row without a name.
  if (index < 0 || static_cast<std::size_t>(index) >= contactUserList_.size()) return nullptr;
  return contactUserList_[static_cast<std::size_t>(index)];
}

void QVUserListPopView::didSelectRowAtUserItem(const PickUser& user) {
  if (auto delegate = contentDelegate_.lock()) delegate->didSelectedRowUserItem(user);
}
