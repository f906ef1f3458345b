#pragma once

#include <memory>

struct ConfigurationItem;

// The chat boards' local page as start-up keeps it: the room chat subsystem implements it and
// app/ installs it; without one start-up skips both steps. Main thread only.
class ChatPageKeeper {
 public:
  virtual ~ChatPageKeeper() = default;
  // At launch: the packaged page is copied when the local one is missing or older.
  virtual void copyHTMLToLocalIfNeeded() = 0;
  // After each init answer: the page the configuration offers ("web_ver", "web_down_url") is
  // fetched when newer, and the page address carries "web_params".
  virtual void updateWithConfiguration(const ConfigurationItem& config) = 0;

  // The keeper in use for the run (none until app/ installs one).
  static std::shared_ptr<ChatPageKeeper>& shared() {
    static std::shared_ptr<ChatPageKeeper> keeper;
    return keeper;
  }
};
