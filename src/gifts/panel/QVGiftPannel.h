#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/GiftItem.h"
#include "gifts/panel/GiftGridGeometry.h"
#include "gifts/panel/QVGiftItemView.h"
#include "platform/ui/HorizontalPager.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "screens/PageControl.h"

class PackageGiftManager;
class QVGiftPannel;

// What a grid tells the gift panel (all optional). Held weakly.
class QVGiftPannelDelegate {
 public:
  virtual ~QVGiftPannelDelegate() = default;
  virtual void qvGiftPannelSelectGiftItem(QVGiftPannel& /*grid*/, const GiftItem& /*gift*/) {}
  // Dragged before the first page / past the last one.
  virtual void qvGiftPannelSelectLeftEdge(QVGiftPannel& /*grid*/, int64_t /*viewIndex*/) {}
  virtual void qvGiftPannelSelectRightEdge(QVGiftPannel& /*grid*/, int64_t /*viewIndex*/) {}
  // Any tap on a cell, before the login decides whether it selects.
  virtual void qvGiftPannelDidClicked() {}
};

// The gifts of one tab as pages of cells side by side with a row of dots under them. A tap
// selects the gift (highlight) for a logged-in user only; dragging past the first or last page
// asks the panel for the neighbouring tab. The pages are rebuilt whenever the list changes, so
// the highlight follows currentSelectGiftId. Main thread only.
class QVGiftPannel : public platform::ui::View, public platform::ui::ScrollViewDelegate, public QVGiftItemViewDelegate {
 public:
  static constexpr int kPageTag = 1000;
  static constexpr int kFirstCellTag = 5000;
  static constexpr platform::ui::Size kDotsSize{200, 10};
  static constexpr double kDotsRise = 41;

  struct Settings {
    int64_t rowGiftItemsNumber = 4;
    int64_t columnGiftItemsNumber = 2;
    int64_t viewIndex = 0;
    std::string giftCategoryID;
    // For the package look of a cell.
    std::shared_ptr<PackageGiftManager> packages;
    // A tap selects only while this answers true.
    std::function<bool()> isLogin;
  };
  static std::shared_ptr<QVGiftPannel> make(const platform::ui::Rect& frame, Settings settings,
                                            const std::vector<GiftItem>& gifts);
  QVGiftPannel(const platform::ui::Rect& frame, Settings settings);
  std::string className() const override { return "QVGiftPannel"; }

  // A list replaces the gifts and rebuilds the pages; none changes nothing.
  void loadGiftList(const std::optional<std::vector<GiftItem>>& gifts);
  void setDelegate(std::weak_ptr<QVGiftPannelDelegate> delegate) { delegate_ = std::move(delegate); }

  // The selection, by base goods id; written by the panel.
  std::optional<std::string> currentSelectGiftId;
  std::optional<std::string> oldSelectGiftId;

  [[nodiscard]] int64_t viewIndex() const { return settings_.viewIndex; }
  [[nodiscard]] const std::string& giftCategoryID() const { return settings_.giftCategoryID; }
  [[nodiscard]] const std::vector<GiftItem>& giftsList() const { return giftsList_; }
  [[nodiscard]] int64_t tableNumber() const { return tableNumber_; }
  [[nodiscard]] GiftGridGeometry geometry() const;
  [[nodiscard]] const std::shared_ptr<platform::ui::HorizontalPager>& pager() const { return pager_; }
  [[nodiscard]] const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }
  // The cell of gift `index` (tag 5000 + index), if built.
  [[nodiscard]] std::shared_ptr<QVGiftItemView> cellAt(std::size_t index);
  // Shows the page, as a drag that came to rest there would.
  void showPage(int64_t page);

  void giftItemViewTapped(QVGiftItemView& cell) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;

 private:
  void build();
  void reloadPages();
  void updateDot();

  Settings settings_;
  std::vector<GiftItem> giftsList_;
  int64_t tableNumber_ = 0;
  std::shared_ptr<platform::ui::HorizontalPager> pager_;
  std::shared_ptr<PageControl> pageControl_;
  std::weak_ptr<QVGiftPannelDelegate> delegate_;
};
