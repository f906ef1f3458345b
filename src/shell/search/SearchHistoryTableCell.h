#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Label;
}

// One searched word; only the first row shows its top line. Layout "SearchHistoryTableCell".
// Main thread only.
class SearchHistoryTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "SearchHistoryTableCell";
  static std::shared_ptr<SearchHistoryTableCell> make(const std::string& reuseIdentifier);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellDataWithString(const std::string& word);
  std::string historyText() const;
  // True hides the top line.
  void setTopState(bool hidden);
  bool topLineShown() const;

 private:
  std::shared_ptr<platform::ui::Label> searchHistoryLabel_;
  std::shared_ptr<platform::ui::View> bgView_;
  std::shared_ptr<platform::ui::View> topLineView_;
};
