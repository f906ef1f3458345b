#pragma once

#include <memory>
#include <string>

#include "platform/ui/BackCommand.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class Control;
class WebView;
}  // namespace platform::ui

// The user terms ("KuvKuvLegalDisclaimers.htm" of the package), presented over everything after
// every init answer until the user agrees once ("UserDisclaimersAgreed"). Disagreeing only says
// why the terms must be accepted; the page stays, and so does the back command (Escape) there:
// it disagrees. Portrait only. Layout
// "UserTermsViewController". Main thread only.
class UserTermsViewController : public platform::ui::ViewController, public platform::ui::BackHandler {
 public:
  static constexpr char kLayoutName[] = "UserTermsViewController";
  static constexpr char kAgreedKey[] = "UserDisclaimersAgreed";
  static constexpr char kDisagreeMessage[] = "您需要同意此协议才能继续使用该软件提供的服务，谢谢！";

  UserTermsViewController();
  std::string className() const override { return "UserTermsViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  // Whether the user has agreed (absent: no).
  static bool agreed();
  // Presents the terms, not animated, on the window's root screen unless the user has agreed;
  // answers whether it did.
  static bool loadDisclaimer(const std::shared_ptr<platform::ui::ViewController>& root);

  void viewDidLoad() override;
  void onAgree(platform::ui::Control& sender);
  void onDisagree(platform::ui::Control& sender);
  void onAgreeUserTerms();
  platform::ui::BackAnswer backAnswer() override { return platform::ui::BackAnswer::kGoes; }
  bool handleBack() override;

  const std::shared_ptr<platform::ui::WebView>& contentView() const { return contentView_; }

 private:
  void sayWhyTheTermsMustBeAccepted();

  std::shared_ptr<platform::ui::WebView> contentView_;
};
