#pragma once

#include <memory>
#include <vector>

#include "dataservice/RoomFansItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// Asked by the fans pop to close it. Held weakly.
class QVFansListAlertViewDelegate {
 public:
  virtual ~QVFansListAlertViewDelegate() = default;
  virtual void tapToDisAppearFansAlertView() = 0;
};

// One row of the fans pop (layout "QVFansListCell"): the rank on its badge (red for the first
// three, green after), the nickname and the coins, and a line under the row.
class QVFansListCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "QVFansListCell";
  static constexpr char kTopRankBadge[] = "live_fanslist_number_redbg";
  static constexpr char kOtherRankBadge[] = "live_fanslist_number_greenbg";
  // Ranks up to this one have the red badge.
  static constexpr int kTopRanks = 3;

  static std::shared_ptr<QVFansListCell> make(const std::string& reuseIdentifier);
  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void configureForRoomFansItem(const RoomFansItem& item, int orderNum);
  void hideBottomline();
  void showBottomline();

  const std::shared_ptr<platform::ui::Label>& userNumberLabel() const { return userNumberLabel_; }
  const std::shared_ptr<platform::ui::Label>& fansNickName() const { return fansNickName_; }
  const std::shared_ptr<platform::ui::Label>& fansCoinsNumber() const { return fansCoinsNumber_; }
  const std::shared_ptr<platform::ui::ImageView>& userNumberImage() const { return userNumberImage_; }
  const std::shared_ptr<platform::ui::View>& bottomLine() const { return bottomLine_; }
  const std::string& rankBadgeName() const { return rankBadgeName_; }

 private:
  std::shared_ptr<platform::ui::Label> userNumberLabel_;
  std::shared_ptr<platform::ui::Label> fansNickName_;
  std::shared_ptr<platform::ui::Label> fansCoinsNumber_;
  std::shared_ptr<platform::ui::ImageView> userNumberImage_;
  std::shared_ptr<platform::ui::View> bottomLine_;
  std::string rankBadgeName_;
};

// The room's top payers over the room screen (layout "QVFansListAlertView"): the rows (37 points
// each, the list not scrolling) in a content area sized to them and centred in the pop, or the
// failure view when there are none. A tap on the backdrop or the close button asks the delegate
// to close it. Main thread only.
class QVFansListAlertView : public platform::ui::View,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVFansListAlertView";
  static constexpr char kCellIdentifier[] = "QVFansListCell";
  static constexpr double kRowHeight = 37;
  // The content sits this much above the pop's centre.
  static constexpr double kCentreLift = 10;
  static constexpr double kCellAlpha = 0.9;

  // A new pop from its layout; null when the layout does not load.
  static std::shared_ptr<QVFansListAlertView> fansListAlertViewNib();
  QVFansListAlertView() = default;
  static const platform::ui::LayoutBindings& layoutBindings();

  void setDelegate(std::weak_ptr<QVFansListAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void setResponseFansListDataArray(std::vector<RoomFansItem> rows);
  const std::vector<RoomFansItem>& responseFansListDataArray() const { return responseFansListDataArray_; }
  // The rows are asked for again and the pop laid out for their number.
  void reloadData();
  // The server read failed: the failure view instead of the list.
  void showFailedView();

  void layoutSubviews() override;

  // Close requests.
  void onClickCloseFanslistView();
  void tapDismissFansView();
  void tapToCloseFansAlertView();

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void willDisplayCell(platform::ui::TableView& table, platform::ui::TableViewCell& cell,
                       platform::ui::IndexPath indexPath) override;

  std::shared_ptr<platform::ui::View> fansListbackgroundView() const { return fansListbackgroundView_.lock(); }
  std::shared_ptr<platform::ui::View> fansListContentView() const { return fansListContentView_.lock(); }
  std::shared_ptr<platform::ui::TableView> fansListTableView() const { return fansListTableView_.lock(); }
  const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::ui::ImageView>& tabviewBackgroundImage() const { return tabviewBackgroundImage_; }
  const std::shared_ptr<platform::ui::ImageView>& bottowBlackLine() const { return bottowBlackLine_; }
  const std::shared_ptr<platform::ui::View>& failedView() const { return failedView_; }

 private:
  void closeRequested();

  std::weak_ptr<QVFansListAlertViewDelegate> delegate_;
  std::vector<RoomFansItem> responseFansListDataArray_;
  std::weak_ptr<platform::ui::View> fansListbackgroundView_;
  std::weak_ptr<platform::ui::View> fansListContentView_;
  std::weak_ptr<platform::ui::TableView> fansListTableView_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::ImageView> tabviewBackgroundImage_;
  std::shared_ptr<platform::ui::ImageView> bottowBlackLine_;
  std::shared_ptr<platform::ui::View> failedView_;
  std::shared_ptr<platform::ui::View> titleBar_;
};
