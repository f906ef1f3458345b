/*
 * Checks a single menu row of the personal centre on its own, without a table or controller around
 * it. Each test starts from a newly made cell, calls its setters as a table's owner would, and
 * reads the result back from its views. The update button also depends on state shared by the
 * whole process: the application id in the network configuration and an opener function that
 * receives it.
 */
#include "account/personal/PersonalHomeTableCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataservice/NetConfiguration.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {

struct PersonalHomeTableCellTest : ::testing::Test {
  platform::TestMainLoop loop;
  std::shared_ptr<PersonalHomeTableCell> cell = PersonalHomeTableCell::make();

  // The opener is shared by all cells, and the last test installs one that refers to its own local
  // vector. Clearing it here keeps a later press from reaching that vector after it is gone.
  ~PersonalHomeTableCellTest() override { PersonalHomeTableCell::storePageOpener() = nullptr; }

  // Returns the y of each separator in subview order and checks its width, height and colour on
  // the way, so every call also verifies the look of the lines.
  [[nodiscard]] std::vector<double> lineYs() const {
    std::vector<double> ys;
    for (const auto& view : cell->contentView()->subviews()) {
      if (view->tag() == PersonalHomeTableCell::kTopLineTag || view->tag() == PersonalHomeTableCell::kBottomLineTag) {
        ys.push_back(view->frame().origin.y);
        EXPECT_EQ(view->frame().size.width, 320);
        EXPECT_EQ(view->frame().size.height, 1);
        EXPECT_EQ(view->backgroundColor(), ui::Color::rgb255(217, 217, 217));
      }
    }
    return ys;
  }
};

TEST_F(PersonalHomeTableCellTest, TheRowShowsItsTitleIconAndHotMark) {
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  cell->loadCellData("疯狂抽奖");
  cell->loadImageView("common_noticeMark");
  EXPECT_EQ(cell->titleLab->text(), "疯狂抽奖");
  EXPECT_TRUE(cell->iconImageView->image());
  // Going back to true shows that a hidden mark can be shown again on the same cell, as happens
  // when rows are reused.
  for (const bool hot : {true, false, true}) {
    cell->showHotImageViewInCellWithEnabled(hot);
    EXPECT_EQ(cell->hotImageView->isHidden(), !hot);
  }
}

TEST_F(PersonalHomeTableCellTest, SeparatorsGoAtTheTopOfTheFirstRowAndTheBottomOfTheLast) {
  ASSERT_TRUE(cell);
  cell->addCustomSeparateLineFirstCell();
  EXPECT_EQ(lineYs(), std::vector<double>{0});
  // At y 43 and 1 point high, the bottom line ends at 44.
  cell->addCustomSeparateLine();
  EXPECT_EQ(lineYs(), (std::vector<double>{0, 43}));
  cell->removeCustomSeparateLine();
  EXPECT_TRUE(lineYs().empty()) << "a reused row loses both lines";
  cell->addCustomSeparateLine();
  EXPECT_EQ(lineYs(), std::vector<double>{43});
}

TEST_F(PersonalHomeTableCellTest, TheBackgroundGreysWhileTheRowIsTouched) {
  ASSERT_TRUE(cell);
  cell->setHighlighted(true);
  EXPECT_EQ(cell->bgView->backgroundColor(), ui::Color::rgb255(228, 228, 228));
  cell->setHighlighted(false);
  EXPECT_EQ(cell->bgView->backgroundColor(), ui::Color::rgb255(255, 255, 255));
}

TEST_F(PersonalHomeTableCellTest, TheUpdateButtonOpensTheStorePageOfTheCheckedApplication) {
  ASSERT_TRUE(cell);
  // Reads the whole check, changes the id and writes it back, so its other fields keep their
  // values.
  auto check = NetConfiguration::sharedNetConfig().versionCheck();
  check.appID = "998877";
  NetConfiguration::sharedNetConfig().setVersionCheck(check);
  std::vector<std::string> opened;
  cell->updataBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(opened.empty()) << "no opener installed: nothing";
  PersonalHomeTableCell::storePageOpener() = [&](const std::string& id) { opened.push_back(id); };
  cell->updataBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // One entry after two presses: the press made without an opener was dropped, not kept for later.
  EXPECT_EQ(opened, std::vector<std::string>{"998877"});
}

}  // namespace
