// Every kind of alert the client shows keeps its buttons on its card: looked at just outside
// any edge of a button, the drawn alert shows the card, not the dimmed screen around it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/Renderer.h"
#include "screens/CommandAlertView.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;

namespace {

// How far outside a button's edge the card must still show.
constexpr double kLookOutside = 3;

// A shown alert: the window that draws it, its buttons, and how to take it away again.
struct ShownAlert {
  std::shared_ptr<ui::Window> window;
  std::vector<std::shared_ptr<ui::Button>> buttons;
  std::function<void()> close;
};

// Holds a recipe, not a shown alert: the test calls show once it has built the case's own
// environment.
struct AlertCase {
  std::string name;
  std::function<ShownAlert(ScreensTestEnvironment&)> show;
};

// Type 0 gives two buttons, 1 a single button and 2 a text field. When no alert can be created the
// result is empty, and the test stops at its check of the window.
ShownAlert commandAlert(ScreensTestEnvironment& env, std::optional<std::string> title,
                        std::optional<std::string> message, int type) {
  auto alert = CommandAlertView::create(std::move(title), std::move(message), {}, type);
  if (!alert) return {};
  alert->show();
  std::vector<std::shared_ptr<ui::Button>> buttons;
  // The alert has three buttons whatever its type and hides those it does not use; a hidden one
  // has no place on the card to check.
  for (const auto& b : {alert->leftButton(), alert->rightButton(), alert->middleButton()}) {
    if (!b->isHidden()) buttons.push_back(b);
  }
  // This alert is drawn in the environment's window. The closing lambda holds the alert, which
  // keeps it alive for as long as the result is kept.
  return {env.window, buttons, [alert] { alert->dismissWithClickedButtonIndex(0, false); }};
}

// For the alerts that bring their own window, which is asked for after show. The caller passes the
// closing step, because the two classes are dismissed by different calls.
template <class Alert>
ShownAlert kitAlert(const std::shared_ptr<Alert>& alert, std::function<void()> close) {
  alert->show();
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (int i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(alert->buttonAtIndex(i));
  return {alert->window(), buttons, std::move(close)};
}

// The titles come on top of the cancel button: an empty list makes one button, two titles make
// three.
ShownAlert plainAlert(std::vector<std::string> others) {
  auto alert = std::make_shared<ui::AlertView>("温馨提示", "您确定要离开当前房间进入客服房间吗？",
                                               std::weak_ptr<ui::AlertViewDelegate>{}, std::string("取消"), others);
  return kitAlert(alert, [alert] { alert->dismissWithClickedButtonIndex(0, false); });
}

std::vector<AlertCase> alertCases() {
  return {
      {"own alert, two buttons and a message",
       [](auto& env) { return commandAlert(env, "温馨提示", "客官抱歉,您还没有登录帐号哦...", 0); }},
      {"own alert, one button, title only", [](auto& env) { return commandAlert(env, "房间不存在", std::nullopt, 1); }},
      {"own alert, long message",
       [](auto& env) {
         return commandAlert(env, "提示",
                             "欢迎来到疯狂抽奖！今天送您50枚彩蛋，每10枚可抽奖一次，快来试试手气吧<br/>祝您好运", 0);
       }},
      {"own alert with a text field",
       [](auto& env) { return commandAlert(env, "该房间需要密码才可进入哦，快输入密码吧", std::nullopt, 2); }},
      {"plain alert, one button", [](auto&) { return plainAlert({}); }},
      {"plain alert, two buttons", [](auto&) { return plainAlert({"确定"}); }},
      {"plain alert, three buttons",
       [](auto&) {
         return plainAlert({"确定", "再想想"});
       }},
      {"alert around a picture",
       [](auto&) {
         auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 240, 120});
         // White like the card, so a look that lands on the picture counts as card too.
         content->setBackgroundColor(ui::Color::white());
         auto alert = std::make_shared<ui::CustomAlertView>("温馨提示", content, "稍后再说",
                                                            std::weak_ptr<ui::CustomAlertViewDelegate>{});
         alert->addButton("立即充值", 1, {});
         return kitAlert(alert, [alert] { alert->dismiss(false); });
       }},
  };
}

// The dimmed screen over a white window is mid grey; a card is nearly white.
bool looksLikeTheCard(ui::Color c) { return c.r > 0.85 && c.g > 0.85 && c.b > 0.85; }

TEST(AlertCard, EveryButtonOfEveryKindOfAlertSitsInsideItsCard) {
  for (const auto& c : alertCases()) {
    SCOPED_TRACE(c.name);
    ScreensTestEnvironment env;
    env.window->setBackgroundColor(ui::Color::white());
    ShownAlert shown = c.show(env);
    ASSERT_TRUE(shown.window);
    // Without buttons the loop below would check nothing and the case would pass.
    ASSERT_FALSE(shown.buttons.empty());
    env.loop.advance(platform::seconds(1));  // shaken or faded in
    // At scale 1 a point is a pixel, so the places worked out below can be used as pixel positions
    // directly.
    const auto picture = ui::renderView(*shown.window, 1);
    ASSERT_TRUE(picture);
    for (const auto& button : shown.buttons) {
      // Converted to window coordinates, which the picture uses. A button from 100,300 to 200,340
      // is looked at in 150,343 and 150,297, then 97,320 and 203,320: the middle of each side, 3
      // points out.
      const ui::Rect r = button->convertRectTo(button->bounds(), nullptr);
      const struct {
        const char* side;
        ui::Point at;
      } looks[] = {{"below", {r.midX(), r.maxY() + kLookOutside}},
                   {"above", {r.midX(), r.minY() - kLookOutside}},
                   {"left of", {r.minX() - kLookOutside, r.midY()}},
                   {"right of", {r.maxX() + kLookOutside, r.midY()}}};
      for (const auto& look : looks) {
        EXPECT_TRUE(looksLikeTheCard(picture->pixelAt(int(look.at.x), int(look.at.y))))
            << look.side << " the button \"" << button->title(ui::ControlStateNormal).value_or("") << "\" at "
            << r.minX() << "," << r.minY() << " " << r.width() << "x" << r.height();
      }
    }
    shown.close();
  }
}

}  // namespace
