#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/PopTipView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

class UserItem;

// The receiver pick list that drops from a receiver button: a pointer bubble over a table of
// users. The chat input panel and the gift panel open it with their own lists; a pick goes to
// the opener's content delegate. Main thread only.

using PickUser = std::shared_ptr<const UserItem>;

// The opener, told which user was picked. Held weakly.
class QVUserListPopViewContentDelegate {
 public:
  virtual ~QVUserListPopViewContentDelegate() = default;
  virtual void didSelectedRowUserItem(const PickUser& user) = 0;
};

// Where the table reads its rows and tells its pick. Held weakly.
class QVLiveTargetViewControllerDataSource {
 public:
  virtual ~QVLiveTargetViewControllerDataSource() = default;
  [[nodiscard]] virtual int64_t numberOfRows() = 0;
  [[nodiscard]] virtual PickUser cellForUserItemAtIndex(int64_t index) = 0;
};
class QVLiveTargetViewControllerDelegate {
 public:
  virtual ~QVLiveTargetViewControllerDelegate() = default;
  virtual void didSelectRowAtUserItem(const PickUser& user) = 0;
};

// One row: a bullet, the user's name and a separator line; grey while pressed.
class CustomCell : public platform::ui::TableViewCell {
 public:
  static constexpr double kWidth = 161;
  static constexpr double kHeight = 30;

  CustomCell(std::string reuseIdentifier, const platform::ui::Rect& nameLabelFrame);
  std::string className() const override { return "CustomCell"; }

  PickUser item;
  std::shared_ptr<platform::ui::Label> namaLabel;

  void draw(platform::ui::GraphicsContext& context, const platform::ui::Rect& dirty) override;
};

// The table inside the bubble: one section, a 30-point row per user.
class QVLiveTargetViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 30;
  static constexpr char kReuseIdentifier[] = "QVLiveTargetTableViewCell";
  // The song-request screen's lists have wider names.
  static constexpr int64_t kSongRequestPopType = 3;

  std::string className() const override { return "QVLiveTargetViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  void setDataSource(std::weak_ptr<QVLiveTargetViewControllerDataSource> source) { dataSource_ = std::move(source); }
  void setDelegate(std::weak_ptr<QVLiveTargetViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  // Set before the view loads.
  int64_t popViewType = 1;
  platform::ui::Rect nameLabelFrame;

  [[nodiscard]] std::shared_ptr<platform::ui::TableView> tableView() const;
  void reloadData();

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

 private:
  std::weak_ptr<QVLiveTargetViewControllerDataSource> dataSource_;
  std::weak_ptr<QVLiveTargetViewControllerDelegate> delegate_;
};

class QVUserListPopView : public platform::ui::PopTipView,
                          public QVLiveTargetViewControllerDataSource,
                          public QVLiveTargetViewControllerDelegate {
 public:
  // The list is at least one row high, and at most kMaxListHeight (kMaxListHeightSmall on a
  // 480-point screen); 20 points of the bubble's picture frame the rows.
  static constexpr double kMinListHeight = 30;
  static constexpr double kMaxListHeight = 150;
  static constexpr double kMaxListHeightSmall = 100;
  static constexpr double kListPadding = 20;
  static constexpr double kSmallScreenHeight = 480;

  // The list's frame for `userCount` users from the opener's frame (its height is not used).
  [[nodiscard]] static platform::ui::Rect listFrame(const platform::ui::Rect& popViewFrame, std::size_t userCount,
                                                    double screenHeight);
  // The table inside: 8 in, 14 down, 15 narrower and 22 lower than the list.
  [[nodiscard]] static platform::ui::Rect contentFrame(const platform::ui::Rect& listFrame);

  static std::shared_ptr<QVUserListPopView> make(std::vector<PickUser> users, const platform::ui::Rect& popViewFrame);
  QVUserListPopView(std::shared_ptr<platform::ui::View> content, std::vector<PickUser> users,
                    const platform::ui::Rect& popViewFrame);

  // Makes a fresh table in the bubble (after presenting it).
  void addViewContent();
  void reloadContentData();
  void setContactUserList(std::vector<PickUser> users) { contactUserList_ = std::move(users); }
  [[nodiscard]] const std::vector<PickUser>& contactUserList() const { return contactUserList_; }
  void setContentDelegate(std::weak_ptr<QVUserListPopViewContentDelegate> delegate) {
    contentDelegate_ = std::move(delegate);
  }
  int64_t popViewType = 1;
  [[nodiscard]] const std::shared_ptr<QVLiveTargetViewController>& contentVC() const { return contentVC_; }
  [[nodiscard]] const platform::ui::Rect& popViewFrame() const { return popViewFrame_; }

  int64_t numberOfRows() override { return static_cast<int64_t>(contactUserList_.size()); }
  PickUser cellForUserItemAtIndex(int64_t index) override;
  void didSelectRowAtUserItem(const PickUser& user) override;

 private:
  platform::ui::Rect popViewFrame_;
  std::vector<PickUser> contactUserList_;
  std::shared_ptr<QVLiveTargetViewController> contentVC_;
  std::weak_ptr<QVUserListPopViewContentDelegate> contentDelegate_;
};
