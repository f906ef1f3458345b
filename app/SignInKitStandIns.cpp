#include "SignInKitStandIns.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/SignInKitStandIns.h"
#include "platform/ui/Application.h"
#include "platform/ui/desktop/GtkSignInDialog.h"

void installSignInKitStandIns(bool askAtWindow) {
  platform::SignInStandIn standIn;
  if (askAtWindow) {
    standIn.ask = [](const std::string& kit, std::function<void(std::optional<std::string>)> answer) {
      platform::ui::desktop::askSignIn(kit, std::move(answer));
    };
  } else {
    standIn.ask = [](const std::string& kit, const std::function<void(std::optional<std::string>)>& answer) {
      platform::Log::info("%s: signing in", kit.c_str());
      // Runs before ask returns, unlike the dialog's answer.
      answer(std::string("kuvkuv-walker"));
    };
  }
  // The switch back to the client is a later turn of its run loop.
  standIn.returnToApp = [](const std::string& url) {
    // The URL is captured by value, since the task runs after this callback has returned.
    platform::RunLoop::main().postAsync([url] { platform::ui::Application::shared().handleIncomingURL(url); });
  };
  platform::QQSignInKit::setShared(platform::makeStandInQQKit(standIn));
  platform::WeiboSignInKit::setShared(platform::makeStandInWeiboKit(standIn));
}
