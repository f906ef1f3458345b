// The pieces of the settings screens drawn: switch colours, and a grouped table with section
// footers, accessories and a table footer view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OverlaySnapshot.h"
#include "PictureCompare.h"
#include "UiTestEnvironment.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using testsupport::dataPath;
using ui::Color;
using ui::IndexPath;
using ui::Rect;
using ui::Switch;

namespace {

// Pixels of a switch drawn alone at scale 2 (51 × 31 pt): a point in the track away from the
// thumb, the straight top edge of the track beside the thumb, the thumb's middle, and just
// under the thumb.
struct SwitchPixels {
  Color track, edge, thumb, underThumb;
};

SwitchPixels pixelsOf(Switch& s) {
  auto p = ui::renderView(s, 2);
  const bool on = s.isOn();
  const double trackX = on ? 12 : 40, edgeX = on ? 18 : 32, thumbX = on ? 35.5 : 15.5;
  return {p->pixelAt(int(trackX * 2), 31), p->pixelAt(int(edgeX * 2), 1), p->pixelAt(int(thumbX * 2), 31),
          p->pixelAt(int(thumbX * 2), 59)};
}

TEST(SwitchColours, EachColourPaintsItsPart) {
  UiTestEnvironment env;
  auto s = std::make_shared<Switch>();
  env.window->addSubview(s);
  // The quiet-hours switch of the push settings: grey active and inactive colours, a pink on
  // colour, a black shadow.
  const Color grey = Color::rgb255(214, 214, 214), pink{1.0, 0.392, 0.889, 1};
  const Color outline = Color::rgb255(120, 120, 200), thumb = Color::rgb255(250, 240, 180);
  s->setActiveColor(grey);
  s->setInactiveColor(grey);
  s->setOnTintColor(pink);
  s->setTintColor(outline);
  s->setThumbTintColor(thumb);
  s->setThumbShadowColor(Color::black());

  auto off = pixelsOf(*s);
  EXPECT_TRUE(colorNear(off.track, grey)) << off.track.r;
  EXPECT_TRUE(colorNear(off.edge, outline, 0.08))
      << off.edge.r << " " << off.edge.g << " " << off.edge.b << " " << off.edge.a;
  EXPECT_TRUE(colorNear(off.thumb, thumb));
  s->setInactiveColor(Color::white());
  s->setActiveColor(Color::rgb255(0, 200, 0));
  EXPECT_TRUE(colorNear(pixelsOf(*s).track, Color::white()));
  s->setHighlighted(true);  // a finger holds it
  EXPECT_TRUE(colorNear(pixelsOf(*s).track, Color::rgb255(0, 200, 0)));
  s->setHighlighted(false);

  s->setOn(true);
  auto on = pixelsOf(*s);
  EXPECT_TRUE(colorNear(on.track, pink));
  EXPECT_TRUE(colorNear(on.edge, pink, 0.08));  // no outline while on
  EXPECT_TRUE(colorNear(on.thumb, thumb));
  // The shadow darkens what lies under the thumb; without one the track shows there.
  const Color shaded = on.underThumb;
  s->setThumbShadowColor(Color::clear());
  const Color bare = pixelsOf(*s).underThumb;
  EXPECT_TRUE(colorNear(bare, pink)) << bare.g;
  EXPECT_LT(shaded.r + shaded.g + shaded.b, bare.r + bare.g + bare.b - 0.1);
  // Disabled: half strength over the window's white.
  s->setEnabled(false);
  auto dim = ui::renderView(*s, 2)->pixelAt(24, 31);
  EXPECT_TRUE(colorNear(dim, pink.withAlpha(0.5), 0.04)) << dim.a;

  s->setEnabled(true);
  saveOverlaySnapshot(ui::renderView(*s, 2), "switch_colours");
}

// The rows of a settings screen: a grouped table of two sections, their wrapped footers, a
// chevron, a tick and a switch at the rows' right edges, and a button under the table.
struct SettingsRows : ui::TableViewDataSource, ui::TableViewDelegate {
  std::vector<std::vector<std::string>> titles{{"消息推送", "声音"}, {"免打扰"}};
  std::vector<std::string> footers{
      "如果你要关闭或开启KuvKuv视频的消息通知，请在iPhone的\"设置\"-\"通知中心\"功能中更改",
      "开启免打扰后系统将不会在22：00-08：00向您推送消息"};
  std::shared_ptr<Switch> quiet = std::make_shared<Switch>();

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override {
    return static_cast<int>(titles[std::size_t(section)].size());
  }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, IndexPath ip) override {
    auto cell = std::make_shared<ui::TableViewCell>("cell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto label = std::make_shared<ui::Label>(Rect{15, 0, 200, 44});
    label->setText(titles[std::size_t(ip.section)][std::size_t(ip.row)]);
    label->setFont(ui::Font::systemFont(16));
    cell->contentView()->addSubview(label);
    if (ip.section == 1) {
      cell->setAccessoryView(quiet);
    } else {
      cell->setAccessoryType(ip.row == 0 ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                         : ui::TableViewCellAccessoryType::Checkmark);
    }
    return cell;
  }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 50; }
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int section) override {
    auto holder = std::make_shared<ui::View>(Rect{0, 0, 320, 50});
    auto label = std::make_shared<ui::Label>(Rect{30, 4, 260, 40});
    label->setText(footers[std::size_t(section)]);
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(Color::gray());
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    holder->addSubview(label);
    return holder;
  }
};

// The committed picture was drawn by this test and checked by eye (KUV_UPDATE_REFERENCE=1
// draws it again).
TEST(SettingsDrawing, AGroupedTableWithFootersAndAccessoriesMatchesTheReference) {
  UiTestEnvironment env;
  auto table = std::make_shared<ui::TableView>(Rect{0, 0, 320, 400}, ui::TableViewStyle::Grouped);
  auto rows = std::make_shared<SettingsRows>();
  rows->quiet->setOnTintColor(Color{1.0, 0.392, 0.889, 1});
  rows->quiet->setOn(true);
  table->setDataSource(rows);
  table->setDelegate(rows);
  auto footer = std::make_shared<ui::View>(Rect{0, 0, 320, 70});
  auto clean = std::make_shared<ui::Button>(Rect{10, 15, 300, 40});
  clean->setTitle("清空缓存 0M", ui::ControlStateNormal);
  clean->setTitleColor(Color::white(), ui::ControlStateNormal);
  clean->setBackgroundColor(Color::rgb255(240, 90, 80));
  clean->setCornerRadius(4);
  footer->addSubview(clean);
  table->setTableFooterView(footer);
  env.window->addSubview(table);

  auto picture = ui::renderView(*table, 2);
  ASSERT_TRUE(picture);
  saveOverlaySnapshot(picture, "grouped_settings_table");
  // The grey ground above the first section and between the sections; white rows.
  EXPECT_TRUE(colorNear(picture->pixelAt(300, 10), ui::TableView::kGroupedBackgroundColor));
  const Rect row0 = table->rectForRowAtIndexPath({0, 0});
  EXPECT_TRUE(colorNear(picture->pixelAt(500, int(row0.midY() * 2) - 12), Color::white()));
  EXPECT_TRUE(colorNear(picture->pixelAt(620, int(table->rectForFooterInSection(0).maxY() * 2) + 10),
                        ui::TableView::kGroupedBackgroundColor));
  // The switch's on colour at its row's right edge.
  const Rect sw = rows->quiet->frame();
  const Rect swInTable = rows->quiet->superview()->convertRectTo(sw, table.get());
  EXPECT_TRUE(colorNear(picture->pixelAt(int((swInTable.x() + 10) * 2), int(swInTable.midY() * 2)),
                        Color{1.0, 0.392, 0.889, 1}));
  expectMatchesReference(*picture, dataPath("ui/reference_grouped_settings.png"), "kuv_actual_grouped_settings.png");
}

}  // namespace
