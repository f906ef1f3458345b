#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/QQSignInKit.h"
#include "platform/WeiboSignInKit.h"

namespace platform {

// The sign-in kits where neither QQ nor Weibo is installed: each plays the app switch itself.
// An authorization asks whoever signs in (a dialog on the desktop, a script headless and in
// tests) which account to use, then hands the answer back as the real app would, through the
// client's return URL ("tencent<app id>://qzapp/?..." or "wb<app key>://response/?..."), and
// takes that URL back through the application's URL handler. A return URL is accepted only
// while its own authorization waits and only with the one-time state that authorization put
// in it: another program can open the client's scheme, but cannot sign the client in.
struct SignInStandIn {
  // Asks to sign in at the kit named `kitName` ("QQ", "微博"); `answer` gets the account the
  // user chose, or none when the user cancelled.
  std::function<void(const std::string& kitName, std::function<void(std::optional<std::string> account)> answer)> ask;
  // Hands a return URL back to the application (its incoming URL), as the outside app would.
  std::function<void(const std::string& url)> returnToApp;
};

// Main thread only.
std::shared_ptr<QQSignInKit> makeStandInQQKit(SignInStandIn standIn);
std::shared_ptr<WeiboSignInKit> makeStandInWeiboKit(SignInStandIn standIn);

}  // namespace platform
