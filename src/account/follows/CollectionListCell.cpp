/*
 * Fills one reusable row view with either an anchor or a room. make() loads the cell from its
 * layout and sets the look that stays for its whole life; the two load methods then set everything
 * that depends on the record, so a reused cell shows nothing of its former row. The bottom line is
 * the exception: it is added on request and taken away in prepareForReuse(). Outlets may be null
 * when the layout lacks them, so each use checks first.
 */
#include "account/follows/CollectionListCell.h"

#include <vector>

#include "dataservice/QVRoomItem.h"
#include "dataservice/UserItem.h"
#include "foundation/KuvSkinManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {
constexpr double kListCellIconBorderWidth = 1;
constexpr ui::Color kListCellIconBorderColour = ui::Color::rgb255(251, 233, 248);
constexpr double kListCellIconCornerRadius = 14;
// The line is 1 high, so it fills the last unit of the 96 high row: 95 + 1 = 96.
constexpr double kListCellLineTop = 95;
constexpr double kListCellLineWidth = 320;
constexpr ui::Color kListCellLineColour = ui::Color::rgb255(212, 212, 212);
constexpr double kListCellLiveMarkSeconds = 0.85;
constexpr int kListCellLiveMarkFrames = 4;
// The live mark sits in front of the name: the name makes room for it.
constexpr char kRoomForMark[] = "    ";
}  // namespace

std::shared_ptr<CollectionListCell> CollectionListCell::make() {
  auto cell = ui::TableViewCell::fromLayout<CollectionListCell>(kLayoutName, kReuseIdentifier);
  // The caller must expect null here; FollowedListViewController then falls back to a plain cell.
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  if (cell->iconImageView_) {
    cell->iconImageView_->setBorderWidth(kListCellIconBorderWidth);
    cell->iconImageView_->setBorderColor(kListCellIconBorderColour);
    cell->iconImageView_->setCornerRadius(kListCellIconCornerRadius);
    // Without clipping, the picture's square corners would show outside the rounded border.
    cell->iconImageView_->setClipsToBounds(true);
  }
  return cell;
}

const ui::LayoutBindings& CollectionListCell::layoutBindings() {
  using C = CollectionListCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("bgImageView", &C::bgImageView_)
                                              .outlet("iconImageView", &C::iconImageView_)
                                              .outlet("onlineMark", &C::onlineMark_)
                                              .outlet("titleView", &C::titleView_)
                                              .outlet("idLabel", &C::idLabel_);
  return table;
}

void CollectionListCell::loadCellBaseDataWithUserItem(const UserItem& user) {
  if (iconImageView_) iconImageView_->loadImageByImageViewWithUrl(user.userIcon, true, true);
  if (idLabel_) idLabel_->setText("ID: " + user.userID);
  // Room "0" hides the mark and shows the bare name; any other room shows the mark and puts four
  // spaces before the name.
  const bool onMic = user.roomId != kNotOnMic;
  // Set in both cases, because the cell may come from a row with the opposite state.
  if (onlineMark_) onlineMark_->setHidden(!onMic);
  if (titleView_) titleView_->setText(onMic ? kRoomForMark + user.userName : user.userName);
}

void CollectionListCell::loadCellBaseDataWithRoomItem(const QVRoomItem& room) {
  // A missing picture address, name or id becomes an empty text, so a room without an id reads
  // "ID: ".
  if (iconImageView_) iconImageView_->loadImageByImageViewWithUrl(room.roomIcon.value_or(""), true, true);
  if (titleView_) titleView_->setText(room.roomName.value_or(""));
  if (idLabel_) idLabel_->setText("ID: " + room.roomId.value_or(""));
  // Rooms have no live state here, so the mark is hidden whatever it was before.
  if (onlineMark_) onlineMark_->setHidden(true);
}

void CollectionListCell::addCustomSeparateLine() {
  // One line at most: a second call would stack another view over the first and lose the reference
  // needed to remove it.
  if (bottomLine_) return;
  bottomLine_ = std::make_shared<ui::View>(ui::Rect{0, kListCellLineTop, kListCellLineWidth, 1});
  bottomLine_->setBackgroundColor(kListCellLineColour);
  contentView()->addSubview(bottomLine_);
}

void CollectionListCell::displayUserOnlineMark() {
  if (!onlineMark_) return;
  std::vector<ui::ImageRef> frames;
  for (int i = 1; i <= kListCellLiveMarkFrames; ++i) {
    // The names run from "Index_liveGif1" to "Index_liveGif4". A picture the skin lacks is left
    // out, so the list never holds a null frame.
    if (auto image = KuvSkinManager::sharedManager().imageNamed("Index_liveGif" + std::to_string(i))) {
      frames.push_back(std::move(image));
    }
  }
  if (onlineMark_->superview()) onlineMark_->superview()->bringSubviewToFront(onlineMark_.get());
  onlineMark_->setAnimationImages(frames);
  onlineMark_->setAnimationDuration(kListCellLiveMarkSeconds);
  onlineMark_->startAnimating();
}

std::string CollectionListCell::titleText() const { return titleView_ ? titleView_->text() : ""; }
std::string CollectionListCell::idText() const { return idLabel_ ? idLabel_->text() : ""; }
// A layout without the mark counts as not showing it.
bool CollectionListCell::showsOnlineMark() const { return onlineMark_ && !onlineMark_->isHidden(); }

void CollectionListCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Only the last row keeps the line; the table asks for it again.
  if (bottomLine_) bottomLine_->removeFromSuperview();
  // Cleared as well as removed, since addCustomSeparateLine() and hasBottomLine() go by this
  // pointer.
  bottomLine_ = nullptr;
}
