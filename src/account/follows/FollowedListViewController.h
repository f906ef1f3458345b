#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/RequestItem.h"
#include "dataservice/ResponseItem.h"
#include "screens/SmartRefreshTableViewController.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui
class CollectionListCell;
class QVRoomItem;
class UserItem;

// The paged list of one tab of the follows screen (followed anchors, collected rooms), 20 rows a
// page: first the page kept in the reply cache, then the server's (the follows screen starts that
// refresh); a row enters its room; a swipe offers "取消关注", which removes the follow or the
// collection on the server and then the row (the last row: the page is asked for again). An empty
// list shows its picture and text. Subclasses say which requests, rows and entries they have.
//
// A cached page that arrives after the server's first answer is dropped, so it can never
// replace newer rows. Main thread only.
class FollowedListViewController : public SmartRefreshTableViewController {
 public:
  static constexpr char kPageSize[] = "20";
  static constexpr char kRemoveTitle[] = "取消关注";
  static constexpr char kRemoveFailed[] = "删除失败";
  static constexpr double kRemoveFailedSeconds = 2;
  static constexpr char kNoNetwork[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
  // The empty state's views, tagged as the table's.
  static constexpr int kEmptyPictureTag = 1000;
  static constexpr int kEmptyTextTag = 1001;

  explicit FollowedListViewController(std::string layoutName);
  ~FollowedListViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void sendNetRequestToServer() override;
  // The list page from the reply cache.
  void loadLocalCacheData();

  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  bool canEditRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
  std::optional<std::string> titleForDeleteConfirmationButton(platform::ui::TableView& table,
                                                              platform::ui::IndexPath indexPath) override;
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
                          platform::ui::IndexPath indexPath) override;

  size_t rowCount() const;
  // The empty state: its picture and text show in the table.
  bool showsEmptyState() const;
  std::string emptyStateText() const;
  std::optional<size_t> deleteRow() const { return deleteRow_; }

 protected:
  // The list request for page() (from the cache or the server), answered through the handlers.
  virtual void sendListRequest(bool fromCache, std::weak_ptr<void> target, ResponseHandler success,
                               ResponseHandler failure) = 0;
  // The removal request of a row within the list.
  virtual void sendRemovalRequest(size_t row, std::weak_ptr<void> target, ResponseHandler success,
                                  ResponseHandler failure) = 0;
  virtual void fillCell(CollectionListCell& cell, size_t row) = 0;
  // A tap on a row within the list (the network is there).
  virtual void enterRow(size_t row) = 0;
  virtual std::string emptyText() const = 0;
  // After a removal the server confirmed.
  virtual void removalConfirmed(const ResponsePtr& /*response*/) {}
  // The row's record when the row is within the list and holds one of that kind; else null.
  std::shared_ptr<UserItem> userRow(size_t row) const;
  std::shared_ptr<QVRoomItem> roomRow(size_t row) const;

 private:
  void loadLocalCacheDataSuccess(const ResponsePtr& response);
  void loadLocalCacheDataFail(const ResponsePtr& response);
  void listRequestSuccess(const ResponsePtr& response);
  void listRequestFail(const ResponsePtr& response);
  void removalRequestSuccess(const ResponsePtr& response);
  void removalRequestFail(const ResponsePtr& response);
  void responseWithNOData();
  void reloadRows();
  std::weak_ptr<FollowedListViewController> weakSelf();

  std::optional<size_t> deleteRow_;
  bool serverAnswered_ = false;
  std::shared_ptr<platform::ui::ImageView> emptyPicture_;
  std::shared_ptr<platform::ui::Label> emptyLabel_;
};
