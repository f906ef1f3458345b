#pragma once

#include <string>

#include "platform/ui/Graphics.h"

// A picture of the application package by name (platform::graphics::Image::named), decoded once
// per run: rows are set up at every scroll step and must not decode their badges each time.
// Null when the package lacks it. Main thread only.
[[nodiscard]] platform::ui::ImageRef packagePicture(const std::string& name);
