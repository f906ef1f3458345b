#pragma once

#include <memory>

#include "platform/ui/Graphics.h"

namespace platform::ui {
class Label;
}

// The one-line grey text of the refresh header and the load-more footer: 200 × 21 points,
// system font 12, grey 215/255, centred, kept centred when its view widens.
inline constexpr platform::ui::Size kRefreshStateLabelSize{200, 21};
std::shared_ptr<platform::ui::Label> makeRefreshStateLabel(platform::ui::Point center);
