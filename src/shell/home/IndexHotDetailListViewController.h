#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/CategoryItem.h"
#include "screens/SmartRefreshTableViewController.h"
#include "shell/home/IndexHotTableCell.h"

namespace platform::ui {
class Label;
}

// A category's room list, two rooms a row, page by page: the whole home page of a room-list
// category (embedded, without its top bar), or pushed with a top bar and a back button from a
// hot-list section's "more". The cached answer shows first, then the network's; a room tap
// enters the room. Layout "IndexHotDetailListViewController". Main thread only.
class IndexHotDetailListViewController : public SmartRefreshTableViewController, public IndexHotTableCellDelegate {
 public:
  static constexpr char kLayoutName[] = "IndexHotDetailListViewController";
  static constexpr char kCellIdentifier[] = "IndexHotTableCell";

  static std::shared_ptr<IndexHotDetailListViewController> make(const CategoryItem& category, bool showTopView);
  IndexHotDetailListViewController(CategoryItem category, bool showTopView);
  ~IndexHotDetailListViewController() override;
  std::string className() const override { return "IndexHotDetailListViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void checkPageDataLoad();
  void sendNetRequestToServer() override;
  void clickToBack(platform::ui::Control& sender);

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didTapIndexIconWithItem(const IndexRoomItem& room, int roomLocation, int roomLine) override;

  const CategoryItem& currentItem() const { return currentItem_; }
  bool showTopView() const { return showTopView_; }
  // The rooms shown: each once, none that cannot be entered.
  const std::vector<IndexRoomItem>& rooms() const { return rooms_; }

 private:
  void loadLocalIndexDataFinish(const ResponsePtr& response);
  void takeRooms();

  CategoryItem currentItem_;
  bool showTopView_;
  std::vector<IndexRoomItem> rooms_;
  std::shared_ptr<platform::ui::View> topView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::View> contentView_;
};
