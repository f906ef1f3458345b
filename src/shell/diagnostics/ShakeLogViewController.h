#pragma once

#ifndef NDEBUG

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

struct UserActionLogItem;

// The developer page of the stored usage log (debug builds only): every row, fifteen labelled
// lines each. Main thread only; the rows are read from the store on the main thread.
class ShakeLogViewController : public platform::ui::ViewController {
 public:
  static constexpr char kLayoutName[] = "ShakeLogViewController";
  ShakeLogViewController() : ViewController(kLayoutName) {}
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void clickToQuit(platform::ui::Control& sender);
  static std::string getItemStringWithItem(const UserActionLogItem& item);
  [[nodiscard]] const std::string& logs() const { return logs_; }

 private:
  std::shared_ptr<platform::ui::TextView> showLogInfo_;
  std::string logs_;
};

#endif  // NDEBUG
