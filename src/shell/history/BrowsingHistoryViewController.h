/*
 * Declares a controller that serves as data source and delegate of its own table and as delegate
 * of its confirmation alert. The table calls and the alert's answer all work on one vector of
 * rooms, and the views are shared pointers that may be null. The read-only accessors expose this
 * state without a way to change it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"
#include "shell/HistoryManager.h"

namespace platform::ui {
// Declarations are enough here because the header only holds shared pointers to these types; code
// that calls their methods includes the full headers.
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

// The rooms the user entered, the 20 newest first: a tap moves the room to the top ("刚刚更新")
// and enters it, a swipe deletes one, the clear-all button (enabled exactly while rooms are
// listed) empties the history after a confirmation. The list is read once, when the screen
// loads; afterwards the screen works on its own list. Layout "BrowsingHistoryViewController".
// Main thread only.
class BrowsingHistoryViewController : public BaseUIViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "BrowsingHistoryViewController";
  // Both the dequeue and the creation of a cell use this identifier; if they differed, cells would
  // not be found for reuse.
  static constexpr char kCellIdentifier[] = "HistoryVisiterTableCell";
  static constexpr double kRowHeight = 97;
  static constexpr char kEmptyTip[] = "历史记录空空如也";
  static constexpr char kClearAllTitle[] = "历史君很伤心，您确定要清空历史访问吗？";
  static constexpr int kEmptyTipLabelTag = 1001;

  static std::shared_ptr<BrowsingHistoryViewController> make();
  BrowsingHistoryViewController();
  std::string className() const override { return "BrowsingHistoryViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  void loadVisiterHistoryData();
  void clickToCleanUpHistory(platform::ui::Control& sender);
  void clickToBack(platform::ui::Control& sender);
  void setCleanBtnUserInteractionEnabled(bool enabled);

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void willDisplayCell(platform::ui::TableView& table, platform::ui::TableViewCell& cell,
                       platform::ui::IndexPath indexPath) override;
  bool canEditRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
                          platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  // Refers to the live vector: a tap, a deletion or a new read changes it, so copy it before
  // keeping iterators or elements.
  const std::vector<QVRoomItem>& historyListArray() const { return historyListArray_; }
  // The picture pointer doubles as the flag, so it must be null whenever the tip is off the
  // screen.
  bool showsEmptyTip() const { return emptyTipImgView_ != nullptr; }
  const std::shared_ptr<platform::ui::Button>& cleanUpBtn() const { return cleanUpBtn_; }
  const std::shared_ptr<platform::ui::TableView>& historyTableView() const { return historyTableView_; }
  // Tells an empty history from one that has not been read yet; both have an empty list.
  bool listLoaded() const { return listLoaded_; }

 private:
  void showEmptyImgTip();
  void hideEmptyImgTip();

  std::shared_ptr<HistoryManager> hManager_;
  // In display order: the index in this vector is the table row.
  std::vector<QVRoomItem> historyListArray_;
  // Set by a tap, which reorders the rooms without reloading the table, and read in viewDidAppear.
  bool needRefreshList_ = false;
  bool listLoaded_ = false;
  // Null before the layout is bound and again after viewDidUnload.
  std::shared_ptr<platform::ui::Button> cleanUpBtn_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::TableView> historyTableView_;
  // Set only while the tip is shown, and always together with the label below.
  std::shared_ptr<platform::ui::ImageView> emptyTipImgView_;
  std::shared_ptr<platform::ui::Label> emptyTipLabel_;
};
