#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// One page of the video area: a plain controller whose view (layout "QVLiveVideoViewController")
// holds what the area shows for one microphone slot. No behaviour of its own. Main thread only.
class QVLiveVideoViewController : public platform::ui::ViewController {
 public:
  static constexpr char kLayoutName[] = "QVLiveVideoViewController";
  QVLiveVideoViewController() : ViewController(kLayoutName) {}
};
