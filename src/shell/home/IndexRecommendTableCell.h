/*
 * Declares the table row for one recommended section and the interface through which it reports
 * taps. The owner sets the delegate, loads a section and gives the row number each time it hands
 * out the cell, since taps are answered from these stored values.
 */
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "dataservice/IndexRecommendItem.h"
#include "platform/ui/TableViewCell.h"
#include "screens/AsyncImageView.h"

namespace platform::ui {
class Label;
}

// Both methods have empty bodies, so a delegate overrides just the taps it wants to handle.
class IndexRecommendTableCellDelegate {
 public:
  virtual ~IndexRecommendTableCellDelegate() = default;
  // pictureTag counts from 1001 and row is the number last given to setCellIndexNum.
  virtual void didTapIndexIconWithItem(const IndexRoomItem& /*room*/, int /*pictureTag*/, int /*row*/) {}
  virtual void didTapIndexCellTitleWithItem(const IndexRecommendItem& /*section*/) {}
};

// A hot-list row: the section's colour mark and title (a tap opens its "more"), and up to four
// rooms in a two-by-two grid, pictures tagged 1001 … 1004. Layout "IndexRecommendTableCell".
// Main thread only.
class IndexRecommendTableCell : public platform::ui::TableViewCell, public AsyncImageViewDelegate {
 public:
  static constexpr char kLayoutName[] = "IndexRecommendTableCell";
  static constexpr int kFirstPictureTag = 1001;
  static std::shared_ptr<IndexRecommendTableCell> make(const std::string& reuseIdentifier);
  // Static, so the table can ask for a row's height before a cell for it exists.
  static double cellHeight(const IndexRecommendItem& item);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void setDelegate(std::weak_ptr<IndexRecommendTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void loadCellDataWithItem(const IndexRecommendItem& item);
  // loadCellDataWithItem does not touch this number, so a reused cell keeps its old one until this
  // is called.
  void setCellIndexNum(int row) { currentIndex_ = row; }
  void clickMoreInfoTitleView(platform::ui::Control& sender);
  void asyncImageViewDidTap(AsyncImageView& view) override;

  const std::optional<IndexRecommendItem>& currentItem() const { return currentItem_; }
  int currentIndex() const { return currentIndex_; }
  // The quadrant views, top-left, top-right, bottom-left, bottom-right.
  std::array<std::shared_ptr<platform::ui::View>, 4> quadrants() const;
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  // Weak, so a cell does not keep its controller alive; once the controller is gone, taps do
  // nothing.
  std::weak_ptr<IndexRecommendTableCellDelegate> delegate_;
  // Empty until the first load, and taps are ignored while it is.
  std::optional<IndexRecommendItem> currentItem_;
  int currentIndex_ = 0;
  std::shared_ptr<platform::ui::View> top_leftContentView_;
  std::shared_ptr<platform::ui::View> top_rightContentView_;
  std::shared_ptr<platform::ui::View> bottom_leftContentView_;
  std::shared_ptr<platform::ui::View> bottom_rightContentView_;
  std::shared_ptr<platform::ui::View> markColorView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
};
