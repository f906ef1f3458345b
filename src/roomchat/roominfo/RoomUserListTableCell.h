#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class RoomUserListTableCell;
class UserItem;

// What a room user's row hands on: every button of the row goes to the information tab.
// Held weakly by the cell.
class RoomUserListTableCellDelegate {
 public:
  virtual ~RoomUserListTableCellDelegate() = default;
  virtual void usersendGiftWithItem(const std::shared_ptr<UserItem>& user) = 0;
  virtual void usersendTxtWithUserItem(const std::shared_ptr<UserItem>& user) = 0;
  virtual void forbidUserTalkWithUserItem(const std::shared_ptr<UserItem>& user, RoomUserListTableCell& cell) = 0;
  virtual void kickUserOutRoomWithUserItem(const std::shared_ptr<UserItem>& user, RoomUserListTableCell& cell) = 0;
  virtual void selectRowAtCell(RoomUserListTableCell& cell) = 0;
};

// One row of the room's user list (layout "RoomUserListTableCell"): portrait, nickname, id, role
// badge, diamond VIP icon and the identity strip; the fold button opens the extend area with
// send gift, send text, forbid or allow text chat, and kick out. The row decides nothing: each
// button goes to its delegate with the row's user. 58 points folded in, 96 folded out.
// Main thread only.
class RoomUserListTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "RoomUserListTableCell";
  // The identity strip's tag in the content view (replaced whenever the row is given a user).
  static constexpr int kIdentifyViewTag = 1001;
  static constexpr char kDefaultPortrait[] = "live_roomInfo_iconDefault.png";
  static constexpr char kFoldedOutImage[] = "live_roominfo_cellpressed_up@2x.png";
  static constexpr char kFoldedInImage[] = "live_roominfo_cellpressed_down@2x.png";
  // The strip begins this far right of the role badge, or of the portrait without a badge, and
  // is this much narrower than the row.
  static constexpr double kStripAfterBadge = 5;
  static constexpr double kStripAfterPortrait = 8;
  static constexpr double kStripWidthInset = 120;

  // A new row from its layout, without a selection style; null when the layout does not load.
  static std::shared_ptr<RoomUserListTableCell> make(const std::string& reuseIdentifier);
  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void setDelegate(std::weak_ptr<RoomUserListTableCellDelegate> delegate) { delegate_ = std::move(delegate); }

  // Fills the row: nickname, id, top line, role badge, VIP icon, portrait, forbid button and a
  // new identity strip.
  void loadCellDataWithItem(const std::shared_ptr<UserItem>& user);
  // Shows the file as the portrait; an empty path or a file that does not load shows the default.
  void loadUserIconWithImagePath(const std::string& imagePath);
  void configExtendViewHideState(bool hidden);
  // The fold button's picture: pointing up while the row is folded out.
  void isExtendViewShow(bool shown);
  void hideTopLine();
  // The nickname's colour by the user's diamonds (nothing calls it; the layout's colour stays).
  void getUserInfoLabelColorWithItem(const UserItem& user);

  // Button actions of the layout.
  void clickToSendGift();
  void clickToSendTxt();
  void onClickToForbidUserTalk();
  void onClickTokickUserOutRoom();
  void onClickToUnfoldCell();

  const std::shared_ptr<UserItem>& currentUserItem() const { return currentUserItem_; }
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Label>& userIDLabel() const { return UserIDLabel_; }
  const std::shared_ptr<platform::ui::View>& topLineView() const { return topLineView_; }
  const std::shared_ptr<platform::ui::ImageView>& userIconImagView() const { return userIconImagView_; }
  const std::shared_ptr<platform::ui::ImageView>& userIdentifyRule() const { return userIdentifyRule_; }
  const std::shared_ptr<platform::ui::ImageView>& vipInfoImage() const { return vipInfoImage_; }
  const std::shared_ptr<platform::ui::Button>& extendBtn() const { return extendBtn_; }
  const std::shared_ptr<platform::ui::View>& extendView() const { return extendView_; }
  const std::shared_ptr<platform::ui::Button>& forbidTalkBtn() const { return forbidTalkBtn_; }
  const std::shared_ptr<platform::ui::Button>& kickOutRoomBtn() const { return kickOutRoomBtn_; }
  // The picture names shown now (for tests and the walk's look): the portrait's file or the default.
  const std::string& shownPortrait() const { return shownPortrait_; }

 private:
  void showUserRuleInfo(int32_t rule);
  void showVipInfo(const UserItem& user);
  void showForbidButton(bool canSendTextMessage);
  void showIdentifyStrip(const UserItem& user);
  std::shared_ptr<RoomUserListTableCellDelegate> delegate() const { return delegate_.lock(); }

  std::weak_ptr<RoomUserListTableCellDelegate> delegate_;
  std::shared_ptr<UserItem> currentUserItem_;
  std::string shownPortrait_;
  std::shared_ptr<platform::ui::Label> nameLabel_;
  std::shared_ptr<platform::ui::Label> UserIDLabel_;
  std::shared_ptr<platform::ui::View> topLineView_;
  std::shared_ptr<platform::ui::ImageView> userIconImagView_;
  std::shared_ptr<platform::ui::ImageView> userIdentifyRule_;
  std::shared_ptr<platform::ui::ImageView> vipInfoImage_;
  std::shared_ptr<platform::ui::Button> extendBtn_;
  std::shared_ptr<platform::ui::View> extendView_;
  std::shared_ptr<platform::ui::Button> forbidTalkBtn_;
  std::shared_ptr<platform::ui::Button> kickOutRoomBtn_;
  std::shared_ptr<platform::ui::Label> forbidTextLabel_;
};
