#pragma once

#include <string>

namespace platform::ui {

class View;

// An alert's entrance: `view`, from its plain transform, springs in through the scales 0.1, 1.2,
// 0.9 and 1 over `seconds`, as the layer animation named `key`. Main thread only.
void springIn(View& view, double seconds, const std::string& key);

}  // namespace platform::ui
