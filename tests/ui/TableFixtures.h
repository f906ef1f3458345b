/*
 * Gives table tests a ready data source and delegate over plain vectors of strings. The table asks
 * it for counts, heights and cells, and it answers from those vectors while noting what was shown,
 * selected and committed; scroll callbacks are passed on to the scroll recorder. Tests change the
 * vectors directly and then tell the table, which doesn't watch them.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScrollRecorder.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// A cell with one label in its content view.
class LabelCell : public platform::ui::TableViewCell {
 public:
  explicit LabelCell(std::string reuseIdentifier) : TableViewCell(std::move(reuseIdentifier)) {
    // 290 wide from x = 15 leaves 15 pt on either side of a 320 pt row; the flexible width and
    // height keep those margins when the content view is resized.
    label = std::make_shared<platform::ui::Label>(platform::ui::Rect{15, 0, 290, 44});
    label->setAutoresizingMask(platform::ui::AutoresizingFlexibleWidth | platform::ui::AutoresizingFlexibleHeight);
    contentView()->addSubview(label);
  }
  std::shared_ptr<platform::ui::Label> label;
};

// Rows of text in one section (or more), optional per-row heights, cells reused under "Row";
// records what the table asks and tells.
struct TextRows : platform::ui::TableViewDataSource, platform::ui::TableViewDelegate, ScrollRecorder {
  using IndexPath = platform::ui::IndexPath;
  // Starts with one empty section, not with none, so section 0 can be filled straight away.
  std::vector<std::vector<std::string>> sections{{}};
  // Once filled it needs a value for each row of section 0, as it is indexed by row without a
  // bounds check.
  std::vector<double> heights;  // per row of section 0; the table's row height when empty
  // Counts cells built, not cells handed out, so a test can tell reuse from new cells.
  int cellsMade = 0;
  std::vector<IndexPath> displayed;
  std::vector<IndexPath> selectedRows;
  std::vector<IndexPath> committed;
  bool editable = true;
  bool deleteOnCommit = true;

  static std::shared_ptr<TextRows> numbered(int count) {
    auto rows = std::make_shared<TextRows>();
    for (int i = 0; i < count; ++i) rows->sections[0].push_back("row " + std::to_string(i));
    return rows;
  }

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRowsInSection(platform::ui::TableView&, int section) override {
    return static_cast<int>(sections[std::size_t(section)].size());
  }
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                     IndexPath ip) override {
    // The cast is unchecked: cells queued under "Row" must be LabelCells. With nothing to reuse
    // the pointer is null and a new cell is built.
    auto cell = std::static_pointer_cast<LabelCell>(table.dequeueReusableCellWithIdentifier("Row"));
    if (!cell) {
      cell = std::make_shared<LabelCell>("Row");
      ++cellsMade;
    }
    // Set on reused cells too, since they still carry the text of the row they showed before.
    cell->label->setText(sections[std::size_t(ip.section)][std::size_t(ip.row)]);
    return cell;
  }
  bool canEditRowAtIndexPath(platform::ui::TableView&, IndexPath) override { return editable; }
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle,
                          IndexPath ip) override {
    committed.push_back(ip);
    if (!deleteOnCommit) return;
    // The data must shrink before the table is told, because the table checks the new row count
    // against the deletion. The heights shrink along with the rows: {30, 50, 20} without row 1
    // becomes {30, 20}, so later rows keep their own heights.
    auto& rows = sections[std::size_t(ip.section)];
    rows.erase(rows.begin() + ip.row);
    if (!heights.empty() && ip.section == 0) heights.erase(heights.begin() + ip.row);
    table.deleteRowsAtIndexPaths({ip}, platform::ui::TableViewRowAnimation::Fade);
  }
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, IndexPath ip) override {
    if (heights.empty() || ip.section != 0) return std::nullopt;
    return heights[std::size_t(ip.row)];
  }
  void willDisplayCell(platform::ui::TableView&, platform::ui::TableViewCell&, IndexPath ip) override {
    displayed.push_back(ip);
  }
  void didSelectRowAtIndexPath(platform::ui::TableView&, IndexPath ip) override { selectedRows.push_back(ip); }

  // The scroll delegate's callbacks go to the recorder.
  void scrollViewDidScroll(platform::ui::ScrollView& s) override { ScrollRecorder::scrollViewDidScroll(s); }
  // The base is named in the call because an unqualified one would reach this override again and
  // never return.
  void scrollViewWillBeginDragging(platform::ui::ScrollView& s) override {
    ScrollRecorder::scrollViewWillBeginDragging(s);
  }
  void scrollViewWillEndDragging(platform::ui::ScrollView& s, Point v, Point& t) override {
    ScrollRecorder::scrollViewWillEndDragging(s, v, t);
  }
  void scrollViewDidEndDragging(platform::ui::ScrollView& s, bool d) override {
    ScrollRecorder::scrollViewDidEndDragging(s, d);
  }
  void scrollViewWillBeginDecelerating(platform::ui::ScrollView& s) override {
    ScrollRecorder::scrollViewWillBeginDecelerating(s);
  }
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& s) override {
    ScrollRecorder::scrollViewDidEndDecelerating(s);
  }
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& s) override {
    ScrollRecorder::scrollViewDidEndScrollingAnimation(s);
  }
};

// The text of each visible row's label, top to bottom.
inline std::vector<std::string> visibleTexts(platform::ui::TableView& table) {
  std::vector<std::string> texts;
  // Works only for tables whose cells are all LabelCells, as this cast is unchecked as well.
  for (const auto& cell : table.visibleCells())
    texts.push_back(std::static_pointer_cast<LabelCell>(cell)->label->text());
  return texts;
}
