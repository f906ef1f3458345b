#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "screens/LoadMoreScreenView.h"
#include "screens/RefreshScreenView.h"

// What a refresh table makes of a drag.
enum class RefreshDragAnswer : int32_t {
  kNothing = 1000,
  kRefresh = 1001,
  kLoadMore = 1002,
};

// What a refresh table is busy with.
enum class RefreshTableState : int32_t {
  kIdle = 0,
  kRefreshing = 1,
  kLoadingMore = 2,
};

// When a refresh table asks to load more.
enum class LoadMoreStyle : int32_t {
  kOnRelease = 0,    // the drag is released beyond the bottom
  kWhenPassing = 1,  // as soon as the drag passes the bottom
};

// The list with pull-to-refresh and load-more: a table with a refresh header 40 points above
// its content and a load-more footer 60 points high under the content (or under the frame,
// when the content is shorter). It fetches nothing: its owner passes it the scroll events
// (tableViewDidDragging from did-scroll, tableViewDidEndDragging when the drag ends), starts
// the request the answer names, and reports the outcome (requestSuccessLoadAllData /
// requestFail), which closes the header or footer. While refreshing or loading more, drags
// change nothing. Inset changes run in 0.35 s. Main thread only.
class SmartRefreshTableView : public platform::ui::TableView {
 public:
  static constexpr double kRefreshHeaderHeight = 40;
  static constexpr double kLoadMoreFooterHeight = 60;
  static constexpr double kInsetSeconds = 0.35;

  static std::shared_ptr<SmartRefreshTableView> withFrame(const platform::ui::Rect& frame);

  class Key {
    friend class SmartRefreshTableView;
    Key() = default;
  };
  SmartRefreshTableView(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "SmartRefreshTableView"; }

  // Places the footer under the content (made on the first call).
  void setContentSize(platform::ui::Size size) override;

  // From the scroll view's did-scroll while the finger moves.
  [[nodiscard]] RefreshDragAnswer tableViewDidDragging();
  // When the finger lifts.
  [[nodiscard]] RefreshDragAnswer tableViewDidEndDragging();

  // The header shows loading (a refresh started in code).
  void startRequestNetData();
  // The request succeeded: closes, stamps the header's time; the footer shows "已经到底啦"
  // when everything is loaded.
  void requestSuccessLoadAllData(bool all);
  // The request failed: closes.
  void requestFail();
  void setFootViewStateIsHide(bool hide);
  bool isHideFoot() const { return isHideFoot_; }

  RefreshTableState state() const { return state_; }
  void setState(RefreshTableState state) { state_ = state; }
  LoadMoreStyle loadMoreStyle() const { return loadMoreStyle_; }
  void setLoadMoreStyle(LoadMoreStyle style) { loadMoreStyle_ = style; }
  LoadMoreStyle tableLoadMoreStyle() const { return loadMoreStyle_; }
  void setTableLoadMoreStyle(LoadMoreStyle style) { loadMoreStyle_ = style; }

  const std::shared_ptr<RefreshScreenView>& refreshView() const { return refreshView_; }
  // Null until the content size was first set.
  const std::shared_ptr<LoadMoreScreenView>& loadMoreView() const { return loadMoreView_; }

 private:
  void addRefreshView();
  void setInsetsAnimated(const platform::ui::EdgeInsets& insets);
  // The footer's state, unless it shows that everything is loaded.
  void resetFooterUnlessAllLoaded(LoadMoreState state);
  void updateFooter(LoadMoreState state);
  LoadMoreState footerState() const;
  void commonResponseDisposeWithSate(bool success);

  bool isHideFoot_ = false;
  RefreshTableState state_ = RefreshTableState::kIdle;
  LoadMoreStyle loadMoreStyle_ = LoadMoreStyle::kOnRelease;
  std::shared_ptr<RefreshScreenView> refreshView_;
  std::shared_ptr<LoadMoreScreenView> loadMoreView_;
};
