#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PictureCompare.h"
#include "TableFixtures.h"
#include "UiTestEnvironment.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using testsupport::dataPath;
using ui::Color;
using ui::Rect;

namespace {

// A search bar with a field being edited, and a table scrolled by half a row with one row
// selected and one offering its delete button.
std::shared_ptr<ui::View> searchScreen(UiTestEnvironment& env, std::shared_ptr<TextRows>& rows) {
  auto root = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  root->setBackgroundColor(Color{0.95, 0.95, 0.95, 1});
  env.window->addSubview(root);

  auto field = std::make_shared<ui::TextField>(Rect{10, 27, 300, 30});
  field->setBackgroundColor(Color::white());
  field->setCornerRadius(6);
  field->setFont(ui::Font::systemFont(15));
  root->addSubview(field);
  auto empty = std::make_shared<ui::TextField>(Rect{10, 64, 300, 30});
  empty->setBackgroundColor(Color::white());
  empty->setPlaceholder("快输入房间名称或ID");
  empty->setFont(ui::Font::systemFont(15));
  root->addSubview(empty);
  field->becomeFirstResponder();
  field->insertText("直播 room 42");

  auto table = std::make_shared<ui::TableView>(Rect{0, 104, 320, 464});
  rows = std::make_shared<TextRows>();
  for (int i = 0; i < 30; ++i) rows->sections[0].push_back("第 " + std::to_string(i) + " 行 row " + std::to_string(i));
  table->setDataSource(rows);
  table->setDelegate(rows);
  root->addSubview(table);
  table->reloadData();
  table->setContentOffset({0, 22});
  table->selectRowAtIndexPath(ui::IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);
  table->showDeleteConfirmationForRow({0, 4});
  return root;
}

// The committed picture was drawn by this test and checked by eye (KUV_UPDATE_REFERENCE=1
// draws it again).
TEST(ScrollingDrawing, ATableAndAFieldMatchTheReference) {
  UiTestEnvironment env;
  std::shared_ptr<TextRows> rows;
  auto screen = searchScreen(env, rows);
  auto picture = ui::renderView(*screen, 2);
  ASSERT_TRUE(picture);
  expectMatchesReference(*picture, dataPath("ui/reference_table_field.png"), "kuv_actual_table_field.png");
}

}  // namespace
