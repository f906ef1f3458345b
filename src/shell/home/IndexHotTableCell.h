#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dataservice/IndexRoomItem.h"
#include "platform/ui/TableViewCell.h"
#include "screens/AsyncImageView.h"

class IndexHotTableCellDelegate {
 public:
  virtual ~IndexHotTableCellDelegate() = default;
  virtual void didTapIndexIconWithItem(const IndexRoomItem& /*room*/, int /*roomLocation*/, int /*roomLine*/) {}
};

// A row of a category's room list: two rooms side by side, 5 points in from each side of the
// row (the layout places them so). Layout "IndexHotTableCell".
// Main thread only.
class IndexHotTableCell : public platform::ui::TableViewCell, public AsyncImageViewDelegate {
 public:
  static constexpr char kLayoutName[] = "IndexHotTableCell";
  static std::shared_ptr<IndexHotTableCell> make(const std::string& reuseIdentifier);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void setDelegate(std::weak_ptr<IndexHotTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Up to two rooms: the first on the left, the second (if any) on the right.
  void loadRoomItems(const std::vector<IndexRoomItem>& rooms, const std::string& dataType);
  void asyncImageViewDidTap(AsyncImageView& view) override;

  const std::shared_ptr<platform::ui::View>& leftContentView() const { return left_contentView_; }
  const std::shared_ptr<platform::ui::View>& rightContentView() const { return right_contentView_; }
  int lineNumber() const { return lineNumber_; }

 private:
  std::weak_ptr<IndexHotTableCellDelegate> delegate_;
  std::vector<IndexRoomItem> rooms_;
  int lineNumber_ = 0;
  std::shared_ptr<platform::ui::View> left_contentView_;
  std::shared_ptr<platform::ui::View> right_contentView_;
};
