#pragma once

#include <memory>

#include "screens/CommandAlertView.h"

// The room panels' login prompt: a two-button alert titled "温馨提示" with the message
// "客官抱歉,您还没有登录帐号哦..." and the right button "登录/注册", shown at once with the tag;
// button 1 is the user's yes. Null when the alert's layout does not load. Main thread only.
std::shared_ptr<CommandAlertView> showLoginPrompt(std::weak_ptr<CommandAlertViewDelegate> delegate, int tag);
