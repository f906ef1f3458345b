// The receiver pick list: its height rule, its rows, and where a pick goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataservice/UserItem.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "roomkit/QVUserListPopView.h"

namespace {

namespace ui = platform::ui;

PickUser user(const std::string& id) {
  auto u = std::make_shared<UserItem>();
  u->userID = id;
  u->userName = "用户" + id;
  return u;
}

// Ids count up from 100, so users(3) gives 100, 101 and 102, and row 1 of the list is user 101.
std::vector<PickUser> users(int n) {
  std::vector<PickUser> list;
  list.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) list.push_back(user(std::to_string(100 + i)));
  return list;
}

class Opener : public QVUserListPopViewContentDelegate {
 public:
  std::vector<std::string> picked;
  void didSelectedRowUserItem(const PickUser& u) override { picked.push_back(u ? u->userID : "(none)"); }
};

TEST(UserPickList, ListHeightFollowsTheUsersBetweenOneRowAndTheScreensMaximum) {
  struct Case {
    std::size_t users;
    double screenHeight;
    double height;
  };
  // A row takes 30 points on top of a fixed 20, so 3 users need 3 * 30 + 20 = 110; an empty list
  // gets 30. The result is cut to 150 on the 568-point screen, where 5 users would need 170, and
  // to 100 on the 480-point one, where 3 would need 110.
  const std::vector<Case> cases = {
      {0, 568, 30},   {1, 568, 50}, {3, 568, 110}, {4, 568, 140}, {5, 568, 150}, {6, 568, 150},
      {40, 568, 150}, {0, 480, 30}, {2, 480, 80},  {3, 480, 100}, {6, 480, 100},
  };
  const ui::Rect opener{0, 0, 130, 150};
  for (const auto& c : cases) {
    const ui::Rect list = QVUserListPopView::listFrame(opener, c.users, c.screenHeight);
    EXPECT_EQ(list.height(), c.height) << c.users << " users on a " << c.screenHeight << "-point screen";
    EXPECT_EQ(list.width(), 130);
  }
  // The table lies inside the list's frame: 8 from the left and 14 from the top, 15 narrower and
  // 22 lower. So 10, 20, 130, 110 becomes 18, 34, 115, 88.
  const ui::Rect table = QVUserListPopView::contentFrame(ui::Rect{10, 20, 130, 110});
  EXPECT_EQ(table, (ui::Rect{18, 34, 115, 88}));
}

class UserPickListShown : public ::testing::Test {
 protected:
  platform::TestMainLoop loop;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::View> container;
  std::shared_ptr<ui::View> button;
  std::shared_ptr<Opener> opener = std::make_shared<Opener>();

  UserPickListShown() {
    // These three objects are shared by the whole process and are reset before the window is made,
    // so that state left by an earlier test does not interfere.
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    ui::TouchInput::shared().reset();
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
    window->makeKeyAndVisible();
    container = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    window->addSubview(container);
    button = std::make_shared<ui::View>(ui::Rect{200, 500, 40, 30});
    container->addSubview(button);
  }

  // Sets the delegate and presents before the content is added, then lets pending work run so that
  // the caller can read the rows at once.
  std::shared_ptr<QVUserListPopView> present(std::vector<PickUser> list) {
    auto pop = QVUserListPopView::make(std::move(list), ui::Rect{0, 0, 130, 150});
    pop->setContentDelegate(opener);
    pop->presentPointingAtView(button, container, false);
    pop->addViewContent();
    loop.runUntilIdle();
    return pop;
  }

  // Reads the names from the cells on show, so rows scrolled out of sight are missing. A "?"
  // stands for a cell that is not a CustomCell.
  static std::vector<std::string> shownNames(const QVUserListPopView& pop) {
    std::vector<std::string> names;
    auto table = pop.contentVC()->tableView();
    for (const auto& path : table->indexPathsForVisibleRows()) {
      auto cell = std::dynamic_pointer_cast<CustomCell>(table->cellForRowAtIndexPath(path));
      names.push_back(cell ? cell->namaLabel->text() : "?");
    }
    return names;
  }
};

TEST_F(UserPickListShown, RowsShowTheNamesInOrderAndATapPicksThatUser) {
  auto pop = present(users(3));
  EXPECT_EQ(shownNames(*pop), (std::vector<std::string>{"用户100", "用户101", "用户102"}));
  auto table = pop->contentVC()->tableView();
  auto second = table->cellForRowAtIndexPath(ui::IndexPath{0, 1});
  ASSERT_TRUE(second);
  ASSERT_TRUE(ui::TouchSimulator::tapView(second));
  EXPECT_EQ(opener->picked, (std::vector<std::string>{"101"}));
}

TEST_F(UserPickListShown, AnEmptyListIsOneRowHighWithNoRows) {
  auto pop = present({});
  EXPECT_EQ(pop->customView()->bounds().height(), 30);
  EXPECT_TRUE(shownNames(*pop).empty());
}

TEST_F(UserPickListShown, ANewListShowsAfterAReload) {
  auto pop = present(users(2));
  pop->setContactUserList({user("7")});
  pop->reloadContentData();
  EXPECT_EQ(shownNames(*pop), (std::vector<std::string>{"用户7"}));
}

TEST_F(UserPickListShown, APickWithoutAnOpenerGoesNowhere) {
  auto pop = present(users(2));
  // The fixture's pointer is dropped, and the tap below must cope with a delegate that is gone.
  // The list stays open, as a tap on a row does not close it by itself.
  opener.reset();  // the opener went away
  auto cell = pop->contentVC()->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0});
  ASSERT_TRUE(cell);
  EXPECT_TRUE(ui::TouchSimulator::tapView(cell));  // nothing to hear it, and nothing breaks
  EXPECT_TRUE(pop->isPresented());
}

TEST_F(UserPickListShown, TheSongRequestListHasWiderNames) {
  auto pop = QVUserListPopView::make(users(1), ui::Rect{0, 0, 130, 150});
  // The type is set before the content is added, which is why this test repeats the steps instead
  // of calling present.
  pop->popViewType = QVLiveTargetViewController::kSongRequestPopType;
  pop->presentPointingAtView(button, container, false);
  pop->addViewContent();
  EXPECT_EQ(pop->contentVC()->nameLabelFrame.width(), 125);
  auto plain = present(users(1));
  EXPECT_EQ(plain->contentVC()->nameLabelFrame.width(), 100);
}

}  // namespace
