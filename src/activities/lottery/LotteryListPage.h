#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/LuckyStarItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"

// What a lottery list page asks of the lottery screen: move the screen's scroll view to the
// given vertical offset (the board's height to read the list, 0 to see the board). Held weakly.
class LotteryListPageDelegate {
 public:
  virtual ~LotteryListPageDelegate() = default;
  virtual void changeScrollViewContentSetWithValue(float offset) = 0;
};
using LuckyStarViewControllerDelegate = LotteryListPageDelegate;
using WinBroadcastViewControllerDelegate = LotteryListPageDelegate;

// One list page under the lottery screen's segment bar: it loads its list once when its view
// loads (again only from its reload button), shows one DrawForPrizeTableViewCell per entry, and
// hands vertical drags on to the lottery screen: a drag up shows the list over the board, a pull
// below the top brings the board back; nothing while the list coasts. Replies reach a page only
// while it lives (the requests hold it weakly). The two pages differ in
// their request, their empty-list label, the rows' type and the lucky stars' forecast row.
// Main thread only.
class LotteryListPage : public BaseUIViewController,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate {
 public:
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  void setDelegate(std::weak_ptr<LotteryListPageDelegate> delegate) { delegate_ = std::move(delegate); }
  void setPrizeViewHeight(float height) { prizeViewHeight_ = height; }
  [[nodiscard]] const std::vector<LuckyStarItem>& dataArray() const { return dataArray_; }

  // The reload button's action: hides it and the failure label, asks again.
  void reloadList();

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::Button> reloadButton;
  std::shared_ptr<platform::ui::Label> failInfoLabel;
  std::shared_ptr<platform::ui::Label> loadingLabel;
  // The label an empty list shows (the lucky stars' forecastLabel, the broadcast's resultLabel).
  std::shared_ptr<platform::ui::Label> emptyLabel;

 protected:
  explicit LotteryListPage(std::string layoutName) : BaseUIViewController(std::move(layoutName)) {}
  // The page's request; its answer goes to listArrived / listFailed.
  virtual void sendRequest() = 0;
  // The rows' type (DrawForPrizeTableViewCell): 0 keeps the coin picture, 1 hides it.
  [[nodiscard]] virtual int32_t rowType() const = 0;
  // Whether a short list ends with the forecast row (the lucky stars).
  [[nodiscard]] virtual bool hasForecastRow() const { return false; }
  void listArrived(const ResponsePtr& response);
  void listFailed(const ResponsePtr& response);

 private:
  void reloadAction(platform::ui::Control& sender);

  std::weak_ptr<LotteryListPageDelegate> delegate_;
  std::vector<LuckyStarItem> dataArray_;
  float prizeViewHeight_ = 0;
  float lastPosition_ = 0;
  bool beginDecelerating_ = false;
};

// The lucky stars ("幸运之星"): room for five; fewer end with the forecast row.
class LuckyStarViewController : public LotteryListPage {
 public:
  static constexpr char kLayoutName[] = "LuckyStarViewController";
  static constexpr int64_t kSeats = 5;
  LuckyStarViewController() : LotteryListPage(kLayoutName) {}

 protected:
  void sendRequest() override;
  [[nodiscard]] int32_t rowType() const override { return 0; }
  [[nodiscard]] bool hasForecastRow() const override { return true; }
};

// The latest wins ("中奖播报"), the first page only.
class WinBroadcastViewController : public LotteryListPage {
 public:
  static constexpr char kLayoutName[] = "WinBroadcastViewController";
  WinBroadcastViewController() : LotteryListPage(kLayoutName) {}

 protected:
  void sendRequest() override;
  [[nodiscard]] int32_t rowType() const override { return 1; }
};
