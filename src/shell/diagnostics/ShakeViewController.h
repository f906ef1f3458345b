#pragma once

#ifndef NDEBUG

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// The developer page (debug builds only): the login values with all but their last four
// characters masked, the addresses of the room's connections, the stored usage log and the chat
// boards' address override. Nothing in the product opens it; the main job's walk shows it in
// debug builds. Main thread only.
class ShakeViewController : public platform::ui::ViewController {
 public:
  static constexpr char kLayoutName[] = "ShakeViewController";
  ShakeViewController() : ViewController(kLayoutName) {}
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidAppear(bool animated) override;
  void showTokenMeaasge(platform::ui::Control& sender);
  void ispTypeInfo(platform::ui::Control& sender);
  void fmsAddressList(platform::ui::Control& sender);
  void close(platform::ui::Control& sender);
  void showLogInfo(platform::ui::Control& sender);
  void customChatWebUrl(platform::ui::Control& sender);
  void clickToBack(platform::ui::Control& sender);
  // The home index's live marker, playing (a finger on it lights it).
  void liveMarker(platform::ui::Control& sender);
  // The video timing records and the button that mails them.
  void mediaTest(platform::ui::Control& sender);

  // `text` with every character but the last four as "*".
  static std::string masked(const std::string& text);
  [[nodiscard]] std::shared_ptr<platform::ui::TextView> textView() const { return textView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> infoView() const { return infoView_; }

 private:
  void showInfo(const std::string& text);
  void addPage(const std::shared_ptr<platform::ui::ViewController>& page);

  std::shared_ptr<platform::ui::TextView> textView_;
  std::shared_ptr<platform::ui::View> infoView_;
  std::shared_ptr<platform::ui::View> marker_;
  std::shared_ptr<platform::ui::View> mailButton_;
};

#endif  // NDEBUG
