#pragma once

#include <functional>
#include <string>

namespace platform::ui::desktop {

// The desktop's stand-in for an outside payment kit's own screen: a modal GTK dialog naming
// the kit and the order's subject and amount, with "取消" (cancel) and "付款" (pay). Closing the
// dialog cancels. GTK must be started; main thread.
void confirmKitPayment(const std::string& kitName, const std::string& summary, std::function<void(bool pay)> decide);

}  // namespace platform::ui::desktop
