/*
 * Fills a reusable list row from a user's record and passes its button presses on.
 * loadCellDataWithItem sets the texts, pictures and identity strip anew, so that those of the
 * row's former user do not remain. It leaves the fold state alone, which is set separately through
 * configExtendViewHideState and isExtendViewShow. A press hands the stored record to the delegate
 * and changes nothing in the row itself.
 */
#include "roomchat/roominfo/RoomUserListTableCell.h"

#include "dataservice/UserItem.h"
#include "platform/Log.h"
#include "roomchat/roominfo/PackagePictures.h"
#include "roomchat/roominfo/QVRoomInfoUserIdentifyView.h"
#include "roomchat/roominfo/RoomUserBadges.h"

namespace ui = platform::ui;

std::shared_ptr<RoomUserListTableCell> RoomUserListTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<RoomUserListTableCell>(kLayoutName, reuseIdentifier);
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

const ui::LayoutBindings& RoomUserListTableCell::layoutBindings() {
  using C = RoomUserListTableCell;
  // Shared by all rows. The quoted names belong to the layout, so a renamed member keeps its
  // string.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("nameLabel", &C::nameLabel_)
                                              .outlet("UserIDLabel", &C::UserIDLabel_)
                                              .outlet("topLineView", &C::topLineView_)
                                              .outlet("userIconImagView", &C::userIconImagView_)
                                              .outlet("userIdentifyRule", &C::userIdentifyRule_)
                                              .outlet("vipInfoImage", &C::vipInfoImage_)
                                              .outlet("extendBtn", &C::extendBtn_)
                                              .outlet("extendView", &C::extendView_)
                                              .outlet("forbidTalkBtn", &C::forbidTalkBtn_)
                                              .outlet("kickOutRoomBtn", &C::kickOutRoomBtn_)
                                              .outlet("forbidTextLabel", &C::forbidTextLabel_)
                                              .action("clickToSendGift:", &C::clickToSendGift)
                                              .action("clickToSendTxt:", &C::clickToSendTxt)
                                              .action("onClickToForbidUserTalk:", &C::onClickToForbidUserTalk)
                                              .action("onClickTokickUserOutRoom:", &C::onClickTokickUserOutRoom)
                                              .action("onClickToUnfoldCell:", &C::onClickToUnfoldCell);
  return table;
}

void RoomUserListTableCell::loadCellDataWithItem(const std::shared_ptr<UserItem>& user) {
  // Without a user the row stays as it was, including the record its buttons hand on.
  if (!user) return;
  if (nameLabel_) nameLabel_->setText(user->userName);
  if (UserIDLabel_) UserIDLabel_->setText(user->userID);
  // Each fill shows the line again, so hideTopLine has to be called after it.
  if (topLineView_) topLineView_->setHidden(false);
  currentUserItem_ = user;
  showUserRuleInfo(user->rule);
  showVipInfo(*user);
  loadUserIconWithImagePath(user->userListIConImgPath);
  showForbidButton(user->canSendTextMessage());
  showIdentifyStrip(*user);
}

void RoomUserListTableCell::showUserRuleInfo(int32_t rule) {
  if (!userIdentifyRule_) return;
  const auto name = RoomUserBadges::roleBadgeImageName(rule);
  // Null is set on purpose when there is no badge: skipping the call would leave the former user's
  // badge in a reused row.
  userIdentifyRule_->setImage(name ? packagePicture(*name) : nullptr);
}

void RoomUserListTableCell::showVipInfo(const UserItem& user) {
  if (!vipInfoImage_) return;
  const auto name = RoomUserBadges::vipImageName(user);
  vipInfoImage_->setImage(name ? packagePicture(*name) : nullptr);
}

void RoomUserListTableCell::loadUserIconWithImagePath(const std::string& imagePath) {
  platform::Log::debug("imagePath:%s", imagePath.c_str());
  ui::ImageRef picture = imagePath.empty() ? nullptr : ui::Image::fromFile(imagePath);
  // Noted before the default is fetched, because afterwards picture no longer tells whether the
  // file loaded.
  shownPortrait_ = picture ? imagePath : kDefaultPortrait;
  if (!picture) picture = packagePicture(kDefaultPortrait);
  if (userIconImagView_) userIconImagView_->setImage(picture);
}

void RoomUserListTableCell::showForbidButton(bool canSendTextMessage) {
  if (!forbidTalkBtn_) return;
  const auto images = RoomUserBadges::forbidButtonImages(canSendTextMessage);
  // Both states change together; otherwise a pressed button would show the picture of the opposite
  // action.
  forbidTalkBtn_->setImage(packagePicture(images.normal), ui::ControlStateNormal);
  forbidTalkBtn_->setImage(packagePicture(images.highlighted), ui::ControlStateHighlighted);
  // The title says what a press does, like the picture.
  forbidTalkBtn_->setTitle(canSendTextMessage ? "禁言" : "解禁", ui::ControlStateNormal);
}

void RoomUserListTableCell::showIdentifyStrip(const UserItem& user) {
  const auto& content = contentView();
  // The tag ties one fill to the next: the old strip is found by it and removed. The new strip
  // must carry it too, or strips would pile up.
  if (auto old = content->viewWithTag(kIdentifyViewTag)) old->removeFromSuperview();
  auto strip = QVRoomInfoUserIdentifyView::make(user);
  strip->setTag(kIdentifyViewTag);
  const ui::Rect badge = userIdentifyRule_ ? userIdentifyRule_->frame() : ui::Rect{};
  const ui::Rect portrait = userIconImagView_ ? userIconImagView_->frame() : ui::Rect{};
  // If the badge ends at 80, the strip starts at 85; for role 0, with a portrait ending at 50, it
  // starts at 58.
  const double x = user.rule != 0 ? badge.maxX() + kStripAfterBadge : portrait.maxX() + kStripAfterPortrait;
  // Must be set before the strip's first layout, which takes over the size once. A row 320 wide
  // gives a strip 200 wide, half as high as the portrait.
  strip->setFrame(ui::Rect{x, badge.origin.y, bounds().size.width - kStripWidthInset, portrait.size.height / 2});
  content->addSubview(strip);
}

// Takes hidden where isExtendViewShow takes shown, so folding out needs false here and true there.
void RoomUserListTableCell::configExtendViewHideState(bool hidden) {
  if (extendView_) extendView_->setHidden(hidden);
}

void RoomUserListTableCell::isExtendViewShow(bool shown) {
  if (extendBtn_)
    extendBtn_->setBackgroundImage(packagePicture(shown ? kFoldedOutImage : kFoldedInImage), ui::ControlStateNormal);
}

void RoomUserListTableCell::hideTopLine() {
  if (topLineView_) topLineView_->setHidden(true);
}

void RoomUserListTableCell::getUserInfoLabelColorWithItem(const UserItem& user) {
  if (!nameLabel_) return;
  if (user.redDiamondLevel != 0) {
    nameLabel_->setTextColor(ui::Color::rgb255(225, 41, 46));
  } else if (user.yellowDiamondLevel != 0) {
    nameLabel_->setTextColor(ui::Color::rgb255(255, 156, 0));
  } else {
    nameLabel_->setTextColor(ui::Color::rgb255(51, 51, 51));
  }
}

void RoomUserListTableCell::clickToSendGift() {
  // Hands on the record of the last fill; once the delegate is gone, a press does nothing.
  if (auto d = delegate()) d->usersendGiftWithItem(currentUserItem_);
}

void RoomUserListTableCell::clickToSendTxt() {
  if (auto d = delegate()) d->usersendTxtWithUserItem(currentUserItem_);
}

void RoomUserListTableCell::onClickToForbidUserTalk() {
  // The button is not switched here: its picture and title change when the row is filled again
  // with the new flag.
  if (auto d = delegate()) d->forbidUserTalkWithUserItem(currentUserItem_, *this);
}

void RoomUserListTableCell::onClickTokickUserOutRoom() {
  if (auto d = delegate()) d->kickUserOutRoomWithUserItem(currentUserItem_, *this);
}

void RoomUserListTableCell::onClickToUnfoldCell() {
  // The row keeps no index of its own, so the delegate gets the cell and has to find the row from
  // it.
  if (auto d = delegate()) d->selectRowAtCell(*this);
}
