#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AccountTestEnvironment.h"
#include "account/AccountNotifications.h"
#include "account/profile/ChangeNicknameViewController.h"
#include "account/profile/ExchangeWealthViewController.h"
#include "account/profile/PersonalInfoViewController.h"
#include "account/profile/ProfileRules.h"
#include "peers/RechargeRoutes.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInputNotifications.h"
#include "support/NotificationLog.h"

namespace {

namespace ui = platform::ui;

constexpr char kUser[] = "880002";  // the demo's second account, "阿杰"

std::string bubbleText(const BaseUIViewController& screen) {
  const auto bubble = screen.textAlertView();
  if (!bubble) return "";
  for (const auto& v : bubble->subviews()) {
    if (const auto label = std::dynamic_pointer_cast<ui::Label>(v)) return label->text();
  }
  return "";
}

std::shared_ptr<CommandAlertView> shownCommandAlert(const ui::Window& window) {
  for (const auto& v : window.subviews()) {
    if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(v)) return alert;
  }
  return nullptr;
}

// The account environment with the balance routes and the demo account logged in through the
// loopback world (its token in the requests).
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peers::installRechargeRoutes(env.service, recharge);
    env.logIn(kUser, "kuv-demo-2");
  }

  std::shared_ptr<PersonalInfoViewController> openInfo() {
    auto info = PersonalInfoViewController::make();
    env.push(info);
    EXPECT_TRUE(env.waitFor([&] { return info->returnData().has_value() && !info->HUD(); }));
    env.settle();
    return info;
  }

  std::shared_ptr<ChangeNicknameViewController> openEditor(const std::shared_ptr<PersonalInfoViewController>& info) {
    info->modifyUserNameButtonEvent(sender);
    env.settle();
    return std::dynamic_pointer_cast<ChangeNicknameViewController>(env.top());
  }

  void typeName(ChangeNicknameViewController& editor, const std::string& text) {
    editor.nickNameField->setText(text);
    platform::NotificationCenter::defaultCenter().post(ui::kTextFieldTextDidChangeNotification,
                                                       editor.nickNameField.get());
  }

  // Opens the exchange dialog, types `amount` character by character through the field's
  // filter and confirms.
  void exchange(PersonalInfoViewController& info, const std::string& amount) {
    info.exchangeQVCoinButtonEvent(sender);
    env.settle();
    const auto dialog = info.exchangeWealthViewController();
    ASSERT_TRUE(dialog);
    const auto panel = dialog->customExchangeWealthView();
    ASSERT_TRUE(panel);
    auto& field = *panel->exchangeTextField;
    field.setText("");
    for (const char c : amount) {
      const std::string typed(1, c);
      if (panel->textFieldShouldChangeCharactersInRange(field, {field.text().size(), 0}, typed))
        field.setText(field.text() + typed);
    }
    panel->ensureExchangeBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    env.settle();
  }

  AccountTestEnvironment env;
  std::shared_ptr<peers::RechargeWorld> recharge = std::make_shared<peers::RechargeWorld>("", "");
  ui::Control sender;
};

// Nickname lengths: ideographs count two; the counter never goes below 0; 4 … 20 are sent.
TEST(ProfileRules, NicknameLengthsCountersAndChecks) {
  struct Case {
    std::string name;
    int length;
    std::string counter;
    profilerules::NicknameCheck check;
  };
  using C = profilerules::NicknameCheck;
  const Case cases[] = {
      {"ab", 2, "18/20", C::kBadLength},
      {"abcd", 4, "16/20", C::kSend},
      {"汉字", 4, "16/20", C::kSend},
      {"一二三四五六七八九十", 20, "0/20", C::kSend},
      {"一二三四五六七八九十百", 22, "0/20", C::kBadLength},
      {"一二三a", 7, "13/20", C::kSend},
      {"", 0, "20/20", C::kEmpty},
      {"阿杰", 4, "16/20", C::kUnchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(profilerules::nicknameLength(c.name), c.length);
    EXPECT_EQ(profilerules::nicknameCounter(c.name), c.counter);
    EXPECT_EQ(profilerules::checkNickname(c.name, "阿杰"), c.check);
  }
}

// The amount field: one point, two decimals, single deletions, 20 characters, digits only.
TEST(ProfileRules, TheAmountFieldFilter) {
  struct Case {
    std::string text;
    size_t location;
    size_t length;
    std::string replacement;
    bool accepted;
  };
  const Case cases[] = {
      {"12", 2, 0, ".", true},
      {"12.", 3, 0, "5", true},
      {"12.5", 4, 0, "5", true},
      {"12.55", 5, 0, "5", false},
      {"12.5", 4, 0, ".", false},
      {"12.55", 0, 0, "1", true},
      {"125", 2, 1, "", true},
      {"125", 1, 2, "", false},
      {"12", 2, 0, "a", false},
      {"12", 2, 0, "\n", true},
      {std::string(21, '1'), 21, 0, "1", false},
      {std::string(20, '1'), 20, 0, "1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " + " + c.replacement);
    EXPECT_EQ(profilerules::acceptsAmountChange(c.text, c.location, c.length, c.replacement), c.accepted);
  }
  EXPECT_EQ(profilerules::wholeAmount("12.5"), 12);
  EXPECT_EQ(profilerules::wholeAmount(""), 0);
  using R = profilerules::ExchangeRefusal;
  EXPECT_EQ(profilerules::exchangeRefusal(0, std::string("100")), R::kZero);
  EXPECT_EQ(profilerules::exchangeRefusal(100, std::string("100")), R::kNone);
  EXPECT_EQ(profilerules::exchangeRefusal(101, std::string("100")), R::kNotEnoughBeans);
  EXPECT_EQ(profilerules::exchangeRefusal(101, std::nullopt), R::kNone);
}

// The page shows the user, the balances from the service and announces them; a failing profile
// leaves the user's own values and says so.
TEST_F(ProfileTest, ThePageShowsTheUserAndTheBalances) {
  recharge->credit(kUser, 50);
  peers::HttpServicePeer::Reply refused;
  refused.body = peers::HttpServicePeer::envelope("301", "no", "{}");
  env.service.setHandler("/user/getuserinfo.do", [refused](const peers::HttpServicePeer::Seen&) { return refused; });
  testsupport::NotificationLog log({onReceivedUserWealthChangedNotification});
  const auto info = openInfo();
  ASSERT_TRUE(env.waitFor([&] { return !bubbleText(*info).empty(); }));
  EXPECT_EQ(bubbleText(*info), "获取用户信息失败");
  EXPECT_EQ(info->userNameLab->text(), "阿杰");
  EXPECT_EQ(info->userIdLab->text(), kUser);
  EXPECT_EQ(info->qvCoinLabel->text(), "50");
  EXPECT_EQ(info->qvBeanLabel->text(), "100");
  EXPECT_TRUE(info->exchangeBtn->isEnabled());
  EXPECT_TRUE(info->identficationBKView->viewWithTag(PersonalInfoViewController::kBadgeGridTag));
  EXPECT_EQ(log.count(onReceivedUserWealthChangedNotification), 1u);
}

// A new name is posted; on success the user is renamed everywhere at once, the change announced,
// "修改成功" shown and the editor pops 2 s later; the service's profile has the new name.
TEST_F(ProfileTest, ANicknameChangeRenamesTheUserAndPopsTheEditor) {
  const auto info = openInfo();
  const auto editor = openEditor(info);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->nickNameField->text(), "阿杰");
  EXPECT_EQ(editor->numberLab->text(), "16/20");
  typeName(*editor, "一二三a");
  EXPECT_EQ(editor->numberLab->text(), "13/20");
  testsupport::NotificationLog log({UserModifyNickNameSuccessNotification});
  editor->okButtonEvent(sender);
  ASSERT_TRUE(editor->alertview());
  EXPECT_EQ(editor->alertview()->titleLabel()->text(), "昵称正在修改中，请稍后...");
  ASSERT_TRUE(env.waitFor([&] { return log.count(UserModifyNickNameSuccessNotification) == 1; }));
  const auto sent = env.seen("/user/modifyuserinfo.do");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].params.at("kuvkuv_name_new"), "一二三a");
  EXPECT_EQ(UserManager::shareUserManager().userItem()->userName, "一二三a");
  EXPECT_EQ(info->userNameLab->text(), "一二三a");  // before its own profile answer
  EXPECT_EQ(bubbleText(*editor), "修改成功");
  env.loop.advance(platform::seconds(1.9));
  EXPECT_EQ(env.top(), editor);
  env.loop.advance(platform::seconds(0.2));
  env.settle();
  EXPECT_EQ(env.top(), info);
  // The service's profile has the new name (the stored reply read first may still have the old).
  EXPECT_TRUE(env.waitFor([&] { return info->userNameLab->text() == "一二三a"; }));
}

// Nothing is sent for an unchanged, empty or wrong-length name; a refusal shows the service's
// text and keeps the old name.
TEST_F(ProfileTest, NamesThatAreNotSentAndARefusal) {
  const auto info = openInfo();
  struct Case {
    std::string name;
    std::string bubble;  // empty: the editor pops
  };
  for (const auto& c : {Case{"ab", "亲，昵称长度为4—20字符范围内哦"}, Case{"", "昵称不能为空"},
                        Case{"一二三四五六七八九十百", "亲，昵称长度为4—20字符范围内哦"}, Case{"阿杰", ""}}) {
    SCOPED_TRACE(c.name);
    const auto editor = openEditor(info);
    ASSERT_TRUE(editor);
    typeName(*editor, c.name);
    editor->okButtonEvent(sender);
    env.settle();
    EXPECT_FALSE(editor->alertview());
    if (c.bubble.empty()) {
      EXPECT_EQ(env.top(), info);
    } else {
      EXPECT_EQ(bubbleText(*editor), c.bubble);
      env.navigation->popViewControllerAnimated(false);
      env.settle();
    }
  }
  EXPECT_TRUE(env.seen("/user/modifyuserinfo.do").empty());

  const auto editor = openEditor(info);
  typeName(*editor, "超级管理员");
  editor->okButtonEvent(sender);
  ASSERT_TRUE(env.waitFor([&] { return !editor->alertview(); }));
  env.settle();
  EXPECT_EQ(bubbleText(*editor), "昵称含有不允许的词");
  EXPECT_EQ(env.top(), editor);
  EXPECT_EQ(UserManager::shareUserManager().userItem()->userName, "阿杰");
}

// "取消修改" drops the answer: no success, no announcement, the name unchanged, the editor open.
TEST_F(ProfileTest, CancellingTheChangeDropsTheAnswer) {
  const auto info = openInfo();
  peers::HttpServicePeer::Reply slow;
  slow.delay = std::chrono::milliseconds(400);
  env.service.setHandler("/user/modifyuserinfo.do", [slow](const peers::HttpServicePeer::Seen&) { return slow; });
  const auto editor = openEditor(info);
  typeName(*editor, "新的名字");
  testsupport::NotificationLog log({UserModifyNickNameSuccessNotification});
  editor->okButtonEvent(sender);
  ASSERT_TRUE(editor->alertview());
  editor->alertview()->middleButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  env.settle();
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(800));  // the answer's time passes
  env.settle();
  EXPECT_EQ(log.count(UserModifyNickNameSuccessNotification), 0u);
  EXPECT_NE(bubbleText(*editor), "修改成功");
  EXPECT_EQ(UserManager::shareUserManager().userItem()->userName, "阿杰");
  EXPECT_EQ(env.top(), editor);
}

// 100 beans and 50 coins, all 100 beans exchanged for the service's 10 coins: 60.0 and 0.0, the
// success bubble with 10.0 and the balance announced; twelve and a half sends 12.
TEST_F(ProfileTest, ExchangingBeansUpdatesTheBalances) {
  recharge->credit(kUser, 50);
  const auto info = openInfo();
  testsupport::NotificationLog log({onReceivedUserWealthChangedNotification});
  exchange(*info, "100");
  // Until the answer is taken: the service sees the request well before the screen has its answer.
  ASSERT_TRUE(env.waitFor(
      [&] { return !info->HUD() && !env.seen("/user/changepeas2coins.do").empty() && !bubbleText(*info).empty(); }));
  env.settle();
  EXPECT_EQ(env.seen("/user/changepeas2coins.do")[0].params.at("count"), "100");
  EXPECT_EQ(info->qvCoinLabel->text(), "60.0");
  EXPECT_EQ(info->qvBeanLabel->text(), "0.0");
  EXPECT_EQ(bubbleText(*info), "成功兑换10.0Kuv币!");
  EXPECT_EQ(log.count(onReceivedUserWealthChangedNotification), 1u);
  EXPECT_FALSE(info->exchangeWealthViewController());  // faded out and removed
  EXPECT_TRUE(info->childViewControllers().empty());

  recharge->setBeans(kUser, 50);
  env.navigation->popViewControllerAnimated(false);
  env.settle();
  env.push(info);
  ASSERT_TRUE(env.waitFor([&] { return info->qvBeanLabel->text() == "50" && !info->HUD(); }));
  exchange(*info, "12.5");
  ASSERT_TRUE(env.waitFor([&] { return env.seen("/user/changepeas2coins.do").size() == 2; }));
  EXPECT_EQ(env.seen("/user/changepeas2coins.do")[1].params.at("count"), "12");
}

// Zero and more than the balance are refused without a request; no beans: the alert, no dialog.
TEST_F(ProfileTest, ExchangeRefusals) {
  const auto info = openInfo();  // 100 beans
  exchange(*info, "101");
  EXPECT_EQ(bubbleText(*info), "KuvKuv豆不足");
  exchange(*info, "0");
  EXPECT_EQ(bubbleText(*info), "无法为您兑换0KuvKuv豆");
  EXPECT_TRUE(env.seen("/user/changepeas2coins.do").empty());

  recharge->setBeans(kUser, 0);
  env.navigation->popViewControllerAnimated(false);
  env.settle();
  env.push(info);
  ASSERT_TRUE(env.waitFor([&] { return info->qvBeanLabel->text() == "0" && !info->HUD(); }));
  info->exchangeQVCoinButtonEvent(sender);
  env.settle();
  EXPECT_FALSE(info->exchangeWealthViewController());
  const auto alert = shownCommandAlert(*env.window);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "你还没有KuvKuv豆无法兑换");
}

}  // namespace
