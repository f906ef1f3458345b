#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

// The app shell's guide pages, for screens of other libraries that show them once more. The app
// installs the maker (one line); without it those screens show no guide. The guide posts
// kDismissNotification (no object) when it has faded out and left.
//
// Main thread only.
struct GuidePages {
  static constexpr char kDismissNotification[] = "GuidancePageDismissNotication";

  std::function<std::shared_ptr<platform::ui::ViewController>()> make;

  static GuidePages& shared();
};
