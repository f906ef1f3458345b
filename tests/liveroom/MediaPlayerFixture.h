#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LiveManagerFixture.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"

namespace livetest {

// A fresh UI kit for one test (default screen, no windows, no touches), undone afterwards.
struct KitReset {
  KitReset() { reset(); }
  ~KitReset() { reset(); }
  KitReset(const KitReset&) = delete;
  KitReset& operator=(const KitReset&) = delete;
  static void reset() {
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::AnimationLog::shared().clear();
  }
};

// One usage-log record as the video area hands it over.
struct LoggedAction {
  int32_t code = 0;
  std::vector<std::optional<std::string>> values;
};

// A video area on a live manager with fake sessions and engines, shown in a key window, its
// usage-log records kept.
class MediaPlayerTest : public LiveManagerTest {
 protected:
  void SetUp() override {
    LiveManagerTest::SetUp();
    area = QVMediaPlayerViewController::create(manager);
    area->setUsageLogger([this](int32_t code, const auto& v1, const auto& v2, const auto& v3, const auto& v4,
                                const auto& v5, const auto& v6) {
      logged.push_back({code, {v1, v2, v3, v4, v5, v6}});
    });
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    window->addSubview(area->view());
  }

  // A microphone whose record names its video size.
  static std::shared_ptr<const QVMicItem> micWithVideo(int16_t slot, const std::string& performer, float width,
                                                       float height) {
    auto m = std::make_shared<QVMicItem>(*mic(slot, performer));
    m->videoConfigItem = config(slot, width, height);
    return m;
  }

  std::shared_ptr<platform::ui::View> page(int slot) { return area->getVideoBackgroundViewInMicIndex(slot); }
  // The tags of a page's subviews, bottom to top.
  std::vector<int> tags(int slot) {
    std::vector<int> out;
    for (const auto& v : page(slot)->subviews()) out.push_back(v->tag());
    return out;
  }
  int topTag(int slot) { return page(slot)->subviews().back()->tag(); }
  int32_t status(int slot) { return manager->getMicPlayStatusInMicIndex(slot); }

  KitReset kit;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<QVMediaPlayerViewController> area;
  std::vector<LoggedAction> logged;
};

}  // namespace livetest
