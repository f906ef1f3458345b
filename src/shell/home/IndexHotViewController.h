#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/CategoryItem.h"
#include "dataservice/IndexTabsItem.h"
#include "platform/ObserverToken.h"
#include "screens/SmartRefreshTableViewController.h"
#include "shell/home/IndexRecommendTableCell.h"

// The hot list, the page of a home tab whose layout is 1: one row per recommended section, each
// with up to four rooms; a room tap enters the room with its anchor first and records the tap in
// the usage log, a section's title opens the room list of the category of that name. The cached
// answer shows first, then the network's. Layout "IndexHotViewController". Main thread only.
class IndexHotViewController : public SmartRefreshTableViewController, public IndexRecommendTableCellDelegate {
 public:
  static constexpr char kLayoutName[] = "IndexHotViewController";
  static constexpr char kCellIdentifier[] = "IndexRecommendTableCell";
  static constexpr int kFailureViewTag = 10001;
  static constexpr char kFailureText[] = "获取失败,请点击刷新";
  static constexpr int32_t kRoomTapLogCode = 10000001;

  static std::shared_ptr<IndexHotViewController> make(std::shared_ptr<platform::ui::View> header,
                                                      const std::vector<CategoryItem>& categoryList);
  IndexHotViewController();
  ~IndexHotViewController() override;
  std::string className() const override { return "IndexHotViewController"; }

  void viewDidLoad() override;
  void loadIndexPageWithCategoryItem(const std::optional<IndexTabsItem>& tab);
  void checkPageDataLoad();
  void sendNetRequestToServer() override;

  // ---- Table and cells ---------------------------------------------------------------------------
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didTapIndexIconWithItem(const IndexRoomItem& room, int pictureTag, int row) override;
  void didTapIndexCellTitleWithItem(const IndexRecommendItem& section) override;

  // Where a room tap's usage-log line goes (LogCenter by default): code and four values.
  using UsageLogger = std::function<void(int32_t code, const std::vector<std::string>& values)>;
  void setUsageLogger(UsageLogger logger) { usageLogger_ = std::move(logger); }

  const std::optional<IndexTabsItem>& currentIndexTabsItem() const { return currentIndexTabsItem_; }
  const std::vector<CategoryItem>& categoryList() const { return categoryList_; }
  // The sections shown, one per row.
  const std::vector<IndexRecommendItem>& sections() const { return sections_; }
  std::shared_ptr<platform::ui::View> failureView() const { return failureView_; }
  // The activity banner over the list (none: no header).
  void setBannerHeader(std::shared_ptr<platform::ui::View> banner);
  const std::shared_ptr<platform::ui::View>& bannerHeader() const { return header_; }

 private:
  void loadLocalIndexDataFinish(const ResponsePtr& response);
  void requestIndexListDataSuccess(const ResponsePtr& response);
  void requestIndexListDataFail(const ResponsePtr& response);
  void takeSections();
  void showOrRemoveFailureView();
  void receiveBannerRefreshNotice();

  std::optional<IndexTabsItem> currentIndexTabsItem_;
  std::shared_ptr<platform::ui::View> header_;
  std::vector<CategoryItem> categoryList_;
  std::vector<IndexRecommendItem> sections_;
  std::shared_ptr<platform::ui::View> failureView_;
  std::vector<platform::ObserverToken> observers_;
  UsageLogger usageLogger_;
};
