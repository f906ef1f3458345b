#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::ui::desktop {

// The desktop's stand-in for a sign-in app's own screen: a modal GTK dialog naming the kit, with
// the account to sign in as, "取消" (cancel) and "授权并登录" (authorize), which stays off while
// the account is empty. `answer` gets the account, or none on cancel or close. GTK must be
// started; main thread.
void askSignIn(const std::string& kitName, std::function<void(std::optional<std::string> account)> answer);

}  // namespace platform::ui::desktop
