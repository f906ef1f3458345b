// Section headers and footers, the grouped style, the table footer view, accessories and
// separator insets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OverlaySnapshot.h"
#include "TableFixtures.h"
#include "UiTestEnvironment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchSimulator.h"

namespace ui = platform::ui;
using ui::Color;
using ui::IndexPath;
using ui::Rect;
using ui::TableView;

namespace {

// Rows with section headers and footers: heights per section (none: the table's), a label as
// each view, and which views were asked for.
struct SectionRows : TextRows {
  std::map<int, double> headerHeights;
  std::map<int, double> footerHeights;
  bool headerViews = true;
  std::vector<int> headersAsked;
  std::vector<int> footersAsked;

  std::optional<double> heightForHeaderInSection(TableView&, int section) override {
    auto it = headerHeights.find(section);
    return it == headerHeights.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<double> heightForFooterInSection(TableView&, int section) override {
    auto it = footerHeights.find(section);
    return it == footerHeights.end() ? std::nullopt : std::optional(it->second);
  }
  std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int section) override {
    headersAsked.push_back(section);
    if (!headerViews) return nullptr;
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 100, 10});
    label->setText("header " + std::to_string(section));
    return label;
  }
  std::shared_ptr<ui::View> viewForFooterInSection(TableView&, int section) override {
    footersAsked.push_back(section);
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 100, 10});
    label->setText("footer " + std::to_string(section));
    return label;
  }
};

std::string labelText(const std::shared_ptr<ui::View>& view) {
  auto label = std::dynamic_pointer_cast<ui::Label>(view);
  return label ? label->text() : "(none)";
}

struct SectionFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 200});
  std::shared_ptr<SectionRows> rows = std::make_shared<SectionRows>();

  SectionFixture() {
    table->setDataSource(rows);
    table->setDelegate(rows);
  }
  void show() { env.window->addSubview(table); }
};

TEST_F(SectionFixture, HeadersAndFootersTakeTheirHeightsAroundTheirSectionsRows) {
  rows->sections = {{"a0", "a1"}, {"b0"}, {}};
  rows->headerHeights = {{0, 30}, {2, 12}};  // section 1: the table's (0 in the plain style)
  rows->footerHeights = {{0, 15}, {1, 25}};
  auto header = std::make_shared<ui::View>(Rect{0, 0, 10, 40});
  table->setTableHeaderView(header);
  auto footer = std::make_shared<ui::View>(Rect{0, 0, 10, 60});
  table->setTableFooterView(footer);
  show();

  // Table header 0…40; section 0: header 40…70, rows 70…158, footer 158…173; section 1: rows
  // 173…217, footer 217…242; section 2: header 242…254; the table footer 254…314.
  EXPECT_EQ(table->rectForHeaderInSection(0), (Rect{0, 40, 320, 30}));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect{0, 70, 320, 44}));
  EXPECT_EQ(table->rectForFooterInSection(0), (Rect{0, 158, 320, 15}));
  EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 173, 320, 0}));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{0, 173, 320, 44}));
  EXPECT_EQ(table->rectForFooterInSection(1), (Rect{0, 217, 320, 25}));
  EXPECT_EQ(table->rectForHeaderInSection(2), (Rect{0, 242, 320, 12}));
  EXPECT_EQ(table->rectForFooterInSection(3), Rect{});
  EXPECT_EQ(footer->frame(), (Rect{0, 254, 320, 60}));
  EXPECT_EQ(table->contentSize().height, 314);
  // A point in a header or footer is on no row.
  for (double y : {45.0, 160.0, 220.0, 250.0, 300.0})
    EXPECT_EQ(table->indexPathForRowAtPoint({5, y}), std::nullopt) << y;
  EXPECT_EQ(table->indexPathForRowAtPoint({5, 175}), (IndexPath{1, 0}));

  // The views in view (offset 0, height 200): header 0, footer 0, footer 1 starts at 217.
  EXPECT_EQ(labelText(table->headerViewForSection(0)), "header 0");
  EXPECT_EQ(table->headerViewForSection(0)->frame(), (Rect{0, 40, 320, 30}));
  EXPECT_EQ(labelText(table->footerViewForSection(0)), "footer 0");
  EXPECT_EQ(table->footerViewForSection(1), nullptr);
  EXPECT_EQ(rows->headersAsked, (std::vector<int>{0}));  // a zero-height header is never asked for
  table->setContentOffset({0, 114});
  EXPECT_EQ(labelText(table->footerViewForSection(1)), "footer 1");
  EXPECT_EQ(labelText(table->headerViewForSection(2)), "header 2");
  EXPECT_EQ(table->headerViewForSection(0), nullptr);  // 40…70 left the view at offset 114
  EXPECT_EQ(rows->headersAsked, (std::vector<int>{0, 2}));
}

TEST_F(SectionFixture, SectionViewsComeAndGoWithTheirSectionsAndFollowDeletedRows) {
  for (int s = 0; s < 10; ++s) rows->sections.push_back({"r" + std::to_string(s) + "a", "r" + std::to_string(s) + "b"});
  rows->sections.erase(rows->sections.begin());  // the fixture's empty first section
  ASSERT_EQ(rows->sections.size(), 10u);
  for (int s = 0; s < 10; ++s) rows->headerHeights[s] = 22;
  show();
  // Each section is 22 + 88 = 110 high.
  for (double y = 0; y <= 900; y += 10) table->setContentOffset({0, y});
  table->setContentOffset({0, 905});
  // Every header came into view once, in order, and only those in view are in the table.
  EXPECT_EQ(rows->headersAsked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<int> shown;
  for (int s = 0; s < 10; ++s) {
    if (table->headerViewForSection(s)) shown.push_back(s);
  }
  EXPECT_EQ(shown, (std::vector<int>{9}));  // 905…1105: section 8's header (880…902) is gone
  int labels = 0;
  for (const auto& v : table->subviews()) labels += std::dynamic_pointer_cast<ui::Label>(v) != nullptr;
  EXPECT_EQ(labels, 1);

  // A header under a deleted row moves up with it.
  table->setContentOffset({0, 0});
  auto header1 = table->headerViewForSection(1);
  ASSERT_TRUE(header1);
  rows->sections[0].erase(rows->sections[0].begin());
  table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
  EXPECT_EQ(table->headerViewForSection(1), header1);
  EXPECT_EQ(header1->frame(), (Rect{0, 66, 320, 22}));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 88);

  // A reload asks again.
  rows->headersAsked.clear();
  table->reloadData();
  EXPECT_EQ(rows->headersAsked, (std::vector<int>{0, 1, 2}));  // 0…22, 66…88, 176…198
}

TEST_F(SectionFixture, TheTableFooterViewFollowsTheLastSectionAlsoWhenRowsFadeOut) {
  rows->sections = {{"a", "b", "c"}};
  rows->headerViews = false;
  auto footer = std::make_shared<ui::View>(Rect{0, 0, 100, 90});
  table->setTableFooterView(footer);
  show();
  EXPECT_EQ(footer->frame(), (Rect{0, 132, 320, 90}));
  EXPECT_EQ(table->contentSize().height, 222);
  rows->sections[0].pop_back();
  table->deleteRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Fade);
  EXPECT_EQ(footer->frame(), (Rect{0, 88, 320, 90}));  // the model at once
  env.loop.advance(platform::seconds(TableView::kRowAnimationSeconds / 2));
  EXPECT_NEAR(footer->presentedFrame().y(), 110, 1);  // on its way up
  env.loop.advance(platform::seconds(TableView::kRowAnimationSeconds));
  EXPECT_EQ(footer->presentedFrame().y(), 88);
  EXPECT_EQ(table->contentSize().height, 178);
  // Replacing it takes the old one out.
  table->setTableFooterView(nullptr);
  EXPECT_EQ(footer->superview(), nullptr);
  EXPECT_EQ(table->contentSize().height, 88);
}

TEST_F(SectionFixture, TheGroupedStyleStandsSectionsApartOnAGreyGround) {
  auto grouped = std::make_shared<TableView>(Rect{0, 0, 320, 400}, ui::TableViewStyle::Grouped);
  rows->sections = {{"a0", "a1", "a2"}, {"b0"}};
  rows->headerViews = false;
  grouped->setDataSource(rows);
  grouped->setDelegate(rows);
  env.window->addSubview(grouped);
  EXPECT_EQ(grouped->backgroundColor(), TableView::kGroupedBackgroundColor);
  const double gap = TableView::kGroupedSectionGap;
  EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}).y(), gap);
  EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}).y(), gap + 3 * 44 + 2 * gap);
  EXPECT_EQ(grouped->contentSize().height, 4 * gap + 4 * 44);
  // Each section is closed by lines along its top and bottom edges; inner lines keep the inset.
  struct Case {
    IndexPath row;
    bool top;
    bool fullBottom;
  };
  for (const Case& c :
       {Case{{0, 0}, true, false}, Case{{0, 1}, false, false}, Case{{0, 2}, false, true}, Case{{1, 0}, true, true}}) {
    const auto& sep = grouped->cellForRowAtIndexPath(c.row)->separator();
    EXPECT_EQ(sep.topEdge, c.top) << c.row.section << "," << c.row.row;
    EXPECT_EQ(sep.bottomFullWidth, c.fullBottom) << c.row.section << "," << c.row.row;
  }
  // Deleting the last row of section 0 makes the row above it the section's last.
  rows->sections[0].pop_back();
  grouped->deleteRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::None);
  EXPECT_TRUE(grouped->cellForRowAtIndexPath({0, 1})->separator().bottomFullWidth);

  // The plain style has no gaps; a style set later (a layout file) keeps a ground already set.
  EXPECT_EQ(table->sectionHeaderHeight(), 0);
  table->setBackgroundColor(Color::clear());
  table->setSectionFooterHeight(5);
  table->setStyle(ui::TableViewStyle::Grouped);
  EXPECT_EQ(table->backgroundColor(), Color::clear());
  EXPECT_EQ(table->sectionHeaderHeight(), gap);
  EXPECT_EQ(table->sectionFooterHeight(), 5);
}

// A cell with a label, a mark or a view at its right edge.
struct AccessoryRows : TextRows {
  std::shared_ptr<ui::Switch> quietHours = std::make_shared<ui::Switch>();
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath ip) override {
    auto cell = TextRows::cellForRowAtIndexPath(table, ip);
    cell->setAccessoryView(ip.row == 2 ? quietHours : nullptr);
    cell->setAccessoryType(ip.row == 0   ? ui::TableViewCellAccessoryType::DisclosureIndicator
                           : ip.row == 1 ? ui::TableViewCellAccessoryType::Checkmark
                                         : ui::TableViewCellAccessoryType::None);
    return cell;
  }
};

TEST(TableAccessories, TheAccessorySitsAtTheRightEdgeAndTheContentMakesRoomForIt) {
  UiTestEnvironment env;
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 300});
  auto rows = std::make_shared<AccessoryRows>();
  rows->sections = {{"消息推送", "已选", "免打扰", "关于我们"}};
  table->setDataSource(rows);
  table->setDelegate(rows);
  env.window->addSubview(table);

  struct Case {
    int row;
    Rect accessory;
    double contentWidth;
  };
  const Case cases[] = {
      {0, {297, 15.5, 8, 13}, 287},   // chevron: 15 pt from the edge, 10 pt clear of the content
      {1, {291, 16.5, 14, 11}, 281},  // tick
      {2, {254, 6.5, 51, 31}, 244},   // the caller's switch
      {3, {}, 320},
  };
  for (const auto& c : cases) {
    auto cell = table->cellForRowAtIndexPath({0, c.row});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryRect(), c.accessory) << c.row;
    EXPECT_EQ(cell->contentView()->frame().width(), c.contentWidth) << c.row;
  }
  auto switchCell = table->cellForRowAtIndexPath({0, 2});
  EXPECT_EQ(rows->quietHours->superview(), switchCell);  // beside the content, not in it
  EXPECT_EQ(rows->quietHours->frame(), (Rect{254, 6.5, 51, 31}));
  // A narrower table keeps the accessory at the right edge.
  table->setFrame({0, 0, 300, 300});
  EXPECT_EQ(rows->quietHours->frame(), (Rect{234, 6.5, 51, 31}));
  EXPECT_EQ(switchCell->contentView()->frame().width(), 224);
  table->setFrame({0, 0, 320, 300});

  // A tap on the switch flips it and selects no row; a tap beside it selects the row.
  ui::TouchSimulator::tapView(rows->quietHours);
  EXPECT_TRUE(rows->quietHours->isOn());
  EXPECT_TRUE(rows->selectedRows.empty());
  ui::TouchSimulator::tap({100, 2 * 44 + 22});
  EXPECT_EQ(rows->selectedRows, (std::vector<IndexPath>{{0, 2}}));

  // A reused cell that is given no accessory has none.
  switchCell->setAccessoryView(nullptr);
  EXPECT_EQ(rows->quietHours->superview(), nullptr);
  EXPECT_EQ(switchCell->contentView()->frame().width(), 320);
}

// The colour of the separator pixel at `x` points along the bottom of row 0 (scale 2).
Color separatorPixel(TableView& table, double x) {
  auto picture = ui::renderView(table, 2);
  return picture->pixelAt(int(x * 2), 44 * 2 - 1);
}

TEST(TableSeparators, LinesRunBetweenTheInsetsOfTheTableOrOfTheCell) {
  UiTestEnvironment env;
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 100});
  auto rows = TextRows::numbered(2);
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->setSeparatorColor(Color::rgb255(255, 0, 0));
  env.window->addSubview(table);
  const Color red = Color::rgb255(255, 0, 0), white = Color::white();
  struct Case {
    double x;
    bool line;
  };
  auto check = [&](const char* what, std::initializer_list<Case> cases) {
    for (const auto& c : cases)
      EXPECT_TRUE(colorNear(separatorPixel(*table, c.x), c.line ? red : white)) << what << " " << c.x;
  };
  check("default 15 pt from the left", {{5, false}, {16, true}, {318, true}});
  table->setSeparatorInset({0, 10, 0, 30});
  check("table inset", {{5, false}, {11, true}, {289, true}, {291, false}});
  table->cellForRowAtIndexPath({0, 0})->setSeparatorInset({1, 0, 1, 100});
  check("cell inset", {{1, true}, {219, true}, {221, false}});
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  check("no lines", {{1, false}, {100, false}});
}

}  // namespace
