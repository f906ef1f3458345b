// The stand-ins of the screens other subsystems build (ShellScreens.h).
#include "dataservice/NetConfiguration.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "roomkit/LoginHub.h"
#include "screens/BaseUIWebViewController.h"
#include "screens/ComingSoonScreen.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"

namespace ui = platform::ui;

namespace {

// The login reminder's stand-in: a skip button that does what the reminder's skip does.
class ComingSoonLoginPage : public ComingSoonScreen {
 public:
  // The base gets the push type as the text of its number; the enum itself is kept for the skip
  // action and for hiding the back button.
  explicit ComingSoonLoginPage(RemindLoginViewController::PushType pushType)
      : ComingSoonScreen("登录", {std::to_string(static_cast<int>(pushType))}), pushType_(pushType) {}

  void viewDidLoad() override {
    ComingSoonScreen::viewDidLoad();
    auto skip = std::make_shared<ui::Button>(ui::Rect{100, 300, 120, 40});
    skip->setTitle("跳过", ui::ControlStateNormal);
    skip->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    skip->setTitleFont(ui::Font::systemFont(16));
    skip->setBackgroundColor(ui::Color{0.90, 0.46, 0.65, 1});
    skip->setCornerRadius(6);
    // The page's view holds the button and the button holds its action, so a strong capture would
    // keep the page alive through itself. shared_from_this() needs a page already owned by a
    // shared_ptr, which the remindLogin maker provides with make_shared.
    std::weak_ptr<ComingSoonLoginPage> weak = std::static_pointer_cast<ComingSoonLoginPage>(shared_from_this());
    skip->addAction(
        "skipButtonClicked:",
        [weak](ui::Control&) {
          auto self = weak.lock();
          if (!self) return;
          // A start-up reminder only posts the notification and leaves its removal to whoever
          // observes it; with another push type the page pops itself.
          if (self->pushType_ == RemindLoginViewController::PushType::kStartUp) {
            platform::NotificationCenter::defaultCenter().post(remindLoginPagePopNotification);
          } else {
            self->customPopViewController();
          }
        },
        ui::ControlEventTouchUpInside);
    view()->addSubview(skip);
  }

  void viewWillAppear(bool animated) override {
    ComingSoonScreen::viewWillAppear(animated);
    // The start-up reminder is left by its skip button only.
    if (pushType_ == RemindLoginViewController::PushType::kStartUp) hideBackButton();
  }

 private:
  RemindLoginViewController::PushType pushType_;
};

// A web page of the home index, until its own screen exists: the base web screen on the URL.
class PlainIndexWebPage : public BaseUIWebViewController {
 public:
  // Only keeps the URL; the load is asked for in viewDidLoad.
  explicit PlainIndexWebPage(std::string url) : url_(std::move(url)) {}
  std::string className() const override { return "IndexWebViewController"; }
  void viewDidLoad() override {
    BaseUIWebViewController::viewDidLoad();
    loadRequest(url_);
  }

 private:
  std::string url_;
};

ShellScreens placeholders() {
  ShellScreens s;
  s.messages = [] { return std::make_shared<ComingSoonScreen>("消息"); };
  s.personalCenter = [](bool isShowRecomment) {
    return std::make_shared<ComingSoonScreen>("我的", std::vector<std::string>{isShowRecomment ? "1" : "0"});
  };
  // The drag-back choice and the login delegate are ignored, so this page reports no login to the
  // delegate.
  s.remindLogin = [](RemindLoginViewController::PushType pushType, RemindLoginViewController::DragBack,
                     const std::weak_ptr<LoginSuccessDelegate>&) {
    return std::make_shared<ComingSoonLoginPage>(pushType);
  };
  s.search = [] { return std::make_shared<ComingSoonScreen>("搜索"); };
  s.browsingHistory = [] { return std::make_shared<ComingSoonScreen>("浏览记录"); };
  s.indexWebPage = [](const std::string& url) { return std::make_shared<PlainIndexWebPage>(url); };
  // An absent activity id becomes an empty text, so the list keeps three entries in a fixed order:
  // URL, activity name, id.
  s.activityPage = [](const std::string& url, const QVActivityItem& item, const std::optional<std::string>& activityId,
                      const std::weak_ptr<CommonWebViewControllerDelegate>&) {
    return std::make_shared<ComingSoonScreen>(
        "官方活动", std::vector<std::string>{url, item.activityName, activityId.value_or("")});
  };
  return s;
}

}  // namespace

// Filled with placeholders on first use. Callers get a reference to the one set, so a maker they
// replace stays replaced for later callers until resetToPlaceholders().
ShellScreens& ShellScreens::shared() {
  static ShellScreens makers = placeholders();
  return makers;
}

// Assigns into the same object, so references taken from shared() stay valid and see the
// placeholders again; makers installed in between are lost.
void ShellScreens::resetToPlaceholders() { shared() = placeholders(); }
