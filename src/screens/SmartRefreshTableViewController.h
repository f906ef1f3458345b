#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/ResponseItem.h"
#include "platform/ui/TableView.h"
#include "screens/BaseUIViewController.h"
#include "screens/SmartRefreshTableView.h"

// The base of the paged list screens: one refresh table, the list's models (one per row) and
// the paging position. A pull past the header (or pullToRequestNetData) asks for page 1 and
// replaces the list; a drag past the bottom asks for the next page and appends it, until `page`
// reaches `totalPage`.
//
// A subclass sends its request for page() in sendNetRequestToServer and hands the data service's
// answer to requestSuccess / requestFail; it makes its own cells. The table comes from the
// screen's layout file (outlet "smartRefreshTableView") or is set by the subclass before this
// class's viewDidLoad runs.
//
// A failed refresh keeps the page and the page count of the list still shown, so the next
// load-more asks for the page after the last one shown. Main thread only.
class SmartRefreshTableViewController : public BaseUIViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
 public:
  // A refresh started in code pulls the header into view this long after it was asked, and
  // that pull takes kPullSeconds.
  static constexpr double kPullDelaySeconds = 0.1;
  static constexpr double kPullSeconds = 0.3;
  static constexpr double kPulledHeaderHeight = 50;

  explicit SmartRefreshTableViewController(std::string nibName = {});
  ~SmartRefreshTableViewController() override;

  void viewDidLoad() override;
  const platform::ui::LayoutBindings& layoutBindings() const override;

  // Page 1 of 1; the screen becomes the table's delegate and data source, and the table
  // stretches with the screen, clear, without separators, loading more as soon as a drag passes
  // the bottom.
  virtual void configTableView();
  // The subclass's request for page(); it answers with requestSuccess or requestFail.
  virtual void sendNetRequestToServer() {}
  virtual void requestSuccess(const ResponsePtr& response);
  virtual void requestFail(const ResponsePtr& response);

  // A refresh started in code: the header is pulled into view, then the request is sent.
  void pullToRequestNetData();
  void loadRefreshData();
  void loadMoreData();
  void hideFootView(bool hide);
  // The table's header view: `view` when `show`, none otherwise.
  void showHeader(bool show, std::shared_ptr<platform::ui::View> view);

  bool isRefresh() const { return isRefresh_; }
  int32_t page() const { return page_; }
  int32_t totalPage() const { return totalPage_; }
  const std::shared_ptr<SmartRefreshTableView>& smartRefreshTableView() const { return smartRefreshTableView_; }
  void setSmartRefreshTableView(std::shared_ptr<SmartRefreshTableView> table) {
    smartRefreshTableView_ = std::move(table);
  }
  // The models shown, one per row (none before the first answer).
  const std::optional<std::vector<std::any>>& responseDataArray() const { return responseDataArray_; }

  // ---- Table delegate and data source -------------------------------------------------------
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillEndDragging(platform::ui::ScrollView& scrollView, platform::ui::Point velocity,
                                 platform::ui::Point& targetContentOffset) override;
  int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
  // No cell here: subclasses make them.
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     platform::ui::IndexPath indexPath) override;

 protected:
  // Asks for page 1, keeping the paging position of the list shown until the answer comes.
  void startRefreshRequest();
  void toPullTableView();

  bool isRefresh_ = false;
  int32_t page_ = 1;
  int32_t totalPage_ = 1;
  std::shared_ptr<SmartRefreshTableView> smartRefreshTableView_;
  std::optional<std::vector<std::any>> responseDataArray_;

 private:
  // The page and page count of the list shown while a refresh is asked for.
  struct PagingPosition {
    int32_t page;
    int32_t totalPage;
  };
  std::optional<PagingPosition> beforeRefresh_;
};
