#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/CategoryItem.h"
#include "dataservice/RequestItem.h"
#include "platform/Clock.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"

namespace platform::ui {
class Label;
}
class CategoryViewController;
class CategoryTableCell;

class CategoryViewControllerDelegate {
 public:
  virtual ~CategoryViewControllerDelegate() = default;
  // The chosen category; none when the list is empty or could not be had.
  virtual void didSelectCategoryWithCategoryItem(CategoryViewController& /*drawer*/,
                                                 const std::optional<CategoryItem>& /*item*/) {}
};

// What the drawer does with a list answer, decided apart from the views so that it can be read
// (and tested) as the rule it is.
struct CategorySelection {
  // The row to select: the one selected, or the last when the list shrank below it.
  static int rowToSelect(int selectIndex, int count) { return selectIndex < count - 1 ? selectIndex : count - 1; }
  // The list as shown: a category listed twice (same id) is shown once, at its first place.
  static std::vector<CategoryItem> distinct(const std::vector<CategoryItem>& list);
};

// The left drawer: the server's home categories with their online counts, the total online, the
// search button; the first list selects its first row for the delegate (the main screen), later
// lists only keep the selection in range. Layout "CategoryViewController", rows from
// "CategoryTableCell". Main thread only.
class CategoryViewController : public BaseUIViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "CategoryViewController";
  static constexpr double kRowHeight = 54;
  static constexpr int kRefreshAfterSeconds = 20;
  static constexpr char kCellIdentifier[] = "CategoryTableCell";
  static constexpr char kOnlineFormat[] = "当前在线总人数 %s 人";
  static constexpr char kNoNetworkTip[] = "客官抱歉,网络加载失败,请检查您的网络设置...";

  static std::shared_ptr<CategoryViewController> make();
  CategoryViewController();
  ~CategoryViewController() override;
  std::string className() const override { return "CategoryViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void setDelegate(std::weak_ptr<CategoryViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void requestCategoryList();
  void requestTotalOnlineInfo();
  void clickToShowSearchPage(platform::ui::Control& sender);

  const std::vector<CategoryItem>& categoryListArray() const { return categoryListArray_; }
  int selectIndex() const { return selectIndex_; }
  bool isRequestCategoryListSuccess() const { return isRequestCategoryListSuccess_; }
  const std::shared_ptr<platform::ui::TableView>& categoryTableView() const { return categoryTableView_; }
  const std::shared_ptr<platform::ui::Label>& onlineinfoLabel() const { return onlineinfoLabel_; }

  // ---- Table -------------------------------------------------------------------------------------
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

 private:
  void requestCategoryListSuccess(const ResponsePtr& response);
  void requestCategoryListFail(const ResponsePtr& response);
  // Steps 2.1 to 2.4 of a list answer on the list held.
  void selectAfterAnswer();
  void tellDelegate(const std::optional<CategoryItem>& item);
  void onReceivedNetEnvironmentChangedNotice();
  void showNoNetworkTip();

  std::weak_ptr<CategoryViewControllerDelegate> delegate_;
  std::vector<CategoryItem> categoryListArray_;
  int selectIndex_ = 0;
  bool categoryAutoSelect_ = true;
  bool isRequestCategoryListSuccess_ = false;
  platform::TimePoint lastRefreshDate_;
  std::vector<platform::ObserverToken> observers_;

  std::shared_ptr<platform::ui::TableView> categoryTableView_;
  std::shared_ptr<platform::ui::View> categoryBGView_;
  std::shared_ptr<platform::ui::Label> onlineinfoLabel_;
};
