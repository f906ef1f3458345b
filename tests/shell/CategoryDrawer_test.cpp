// The category drawer against a loopback service: which row its answers select, and whom they tell.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "ShellTestEnvironment.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Label.h"
#include "shell/ShellNotifications.h"
#include "shell/drawer/CategoryTableCell.h"
#include "shell/drawer/CategoryViewController.h"

namespace {

class RecordingDelegate : public CategoryViewControllerDelegate {
 public:
  std::vector<std::optional<std::string>> chosen;  // category ids; none for nil
  void didSelectCategoryWithCategoryItem(CategoryViewController&, const std::optional<CategoryItem>& item) override {
    chosen.push_back(item ? std::optional(item->categoryId) : std::nullopt);
  }
};

class CategoryDrawerTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env{platform::ClockMode::Real};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<CategoryViewController> drawer = CategoryViewController::make();
  std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
  int failures = 0;
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().observe(
      GotCategoryListFailNotification, nullptr, [this](const auto&) { ++failures; });

  void answerWith(const std::vector<std::string>& ids, const std::string& suffix = "") {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& id : ids) {
      std::string name = "分类";
      name += id;
      name += suffix;
      list.push_back({{"cat_id", id}, {"cat_name", name}, {"cat_type", "0"}, {"online", id == "3" ? "0" : "9"}});
    }
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope("0", "", nlohmann::ordered_json{{"list", list}}.dump());
    env.service.setReply("/index/gethothubcate.do", reply);
  }
  // Asks again until `handled` says the new answer was taken. The screen's own asks on showing
  // may still be out: an ask like one still out joins it and gets its (older) answer, so a
  // single ask could wait forever on a loaded machine.
  void refresh(const std::function<bool()>& handled) {
    for (int i = 0; i < 60 && !handled(); ++i) {
      drawer->requestCategoryList();
      env.loop.runUntil(handled, std::chrono::seconds(1));
    }
    ASSERT_TRUE(handled());
  }
  void SetUp() override {
    drawer->setDelegate(delegate);
    window->makeKeyAndVisible();
  }
  // Shows the drawer, whose view asks for the list, and waits for the first answer's choice.
  void load() {
    window->setRootViewController(drawer);
    ASSERT_TRUE(env.loop.runUntil([&] { return !delegate->chosen.empty(); }, std::chrono::seconds(60)));
  }
};

TEST_F(CategoryDrawerTest, TheFirstAnswerSelectsTheFirstRowOnceAndLaterOnesTellNobody) {
  answerWith({"1", "2", "3"});
  load();
  ASSERT_EQ(delegate->chosen.size(), 1u);
  EXPECT_EQ(delegate->chosen[0], "1");
  EXPECT_EQ(drawer->categoryListArray().size(), 3u);
  answerWith({"1", "2", "3"}, "b");
  refresh([&] { return drawer->categoryListArray().front().categoryName == "分类1b"; });
  EXPECT_EQ(delegate->chosen.size(), 1u);
  EXPECT_EQ(drawer->categoryTableView()->numberOfRowsInSection(0), 3);
  // A category whose online text is "0" shows none.
  auto third = std::dynamic_pointer_cast<CategoryTableCell>(
      drawer->categoryTableView()->cellForRowAtIndexPath(platform::ui::IndexPath{0, 2}));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->onlineinfoLabel()->text(), "");
}

TEST_F(CategoryDrawerTest, AShrunkListMovesTheSelectionToItsLastRowSilently) {
  answerWith({"1", "2", "3", "4"});
  load();
  drawer->didSelectRowAtIndexPath(*drawer->categoryTableView(), platform::ui::IndexPath{0, 3});
  ASSERT_EQ(delegate->chosen.size(), 2u);
  answerWith({"1", "2"});
  refresh([&] { return drawer->categoryListArray().size() == 2; });
  EXPECT_EQ(drawer->selectIndex(), 1);
  EXPECT_EQ(delegate->chosen.size(), 2u);
}

TEST_F(CategoryDrawerTest, AnEmptyListTellsNilAndPostsTheFailure) {
  answerWith({});
  load();
  ASSERT_EQ(delegate->chosen.size(), 1u);
  EXPECT_EQ(delegate->chosen[0], std::nullopt);
  EXPECT_EQ(failures, 1);
}

TEST_F(CategoryDrawerTest, ACategoryListedTwiceIsShownOnce) {
  answerWith({"1", "2", "1", "2", "3"});
  load();
  ASSERT_EQ(drawer->categoryListArray().size(), 3u);
  EXPECT_EQ(drawer->categoryListArray()[2].categoryId, "3");
}

TEST(CategorySelection, TheSelectionStaysOrMovesToTheLastRow) {
  EXPECT_EQ(CategorySelection::rowToSelect(0, 3), 0);
  EXPECT_EQ(CategorySelection::rowToSelect(2, 3), 2);
  EXPECT_EQ(CategorySelection::rowToSelect(5, 3), 2);
  EXPECT_EQ(CategorySelection::rowToSelect(1, 1), 0);
}

}  // namespace
