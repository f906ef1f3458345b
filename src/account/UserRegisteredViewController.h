/*
 * Declares the container that both registration pages report to by implementing their delegate
 * interfaces, along with the segment bar's. It owns the pages and the bar through shared pointers,
 * which are null until needed. The public views are filled in by the layout bindings, and the code
 * checks each of them before use.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "account/UserKuvKuvRegisteredViewController.h"
#include "account/UserPhoneRegisteredViewController.h"
#include "screens/BaseUIViewController.h"
#include "screens/KuvSegmentButton.h"

namespace platform::ui {
class Label;
}

// The registration screen: a top bar and a content area showing the phone page or the
// account-number page (the phone page only when the init configuration offers it). Either
// page's success opens the registration success screen. Layout "UserRegisteredViewController".
// Main thread only.
class UserRegisteredViewController : public BaseUIViewController,
                                     public KuvSegmentButtonDelegate,
                                     public UserKuvKuvRegisteredViewControllerDelegate,
                                     public UserPhoneRegisteredViewControllerDelegate {
 public:
  static constexpr char kLayoutName[] = "UserRegisteredViewController";
  // Where registration was opened.
  enum EnterLocation : int64_t { kFromLoginHub = 0, kFromRoom = 1, kFromLottery = 3 };

  // The place of entry matters only after a success, when it decides how the success screen pops.
  static std::shared_ptr<UserRegisteredViewController> make(int64_t enterRegisterLocationType = kFromLoginHub);
  UserRegisteredViewController();
  ~UserRegisteredViewController() override;
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  // Read when the success screen is pushed, so a change made before that still takes effect.
  void setEnterRegisterLocationType(int64_t type) { enterRegisterLocationType_ = type; }
  [[nodiscard]] int64_t enterRegisterLocationType() const { return enterRegisterLocationType_; }

  void buttonSelectedWithIndex(int index, KuvSegmentButton& segmentButton) override;
  void requestKuvKuvRegesterSuccessWithUserAccount(const std::string& account, const std::string& tips) override;
  void phoneNumberRegisterRequestSuccessWithUserAccount(const std::string& account, const std::string& tips) override;
  void isShowThePopupWindow(bool shown) override;
  void tapMaskViewEvent();
  void backButtonEvent();

  // Both may be called repeatedly: the page is made on the first call and reused later.
  void showPhonePage();
  void showAccountPage();

  // The phone page's picture-code popup closes first.
  bool showsBackOverlay() const override;
  void closeBackOverlay() override;
  // Null until the phone page has first been shown, and so for good when the configuration does
  // not offer it.
  [[nodiscard]] std::shared_ptr<UserPhoneRegisteredViewController> phonePage() const { return phonePage_; }
  [[nodiscard]] std::shared_ptr<UserKuvKuvRegisteredViewController> accountPage() const { return accountPage_; }
  // Null before viewDidLoad and when only the account page is offered.
  [[nodiscard]] std::shared_ptr<KuvSegmentButton> segment() const { return kuvSegment_; }

  std::shared_ptr<platform::ui::View> topView;
  std::shared_ptr<platform::ui::Label> regTopLabel;
  std::shared_ptr<platform::ui::View> contentView;
  // Outside the view hierarchy except while the popup is open, so this reference is what keeps it
  // alive.
  std::shared_ptr<platform::ui::View> maskView;

 private:
  void pushVCWithUserAccount(const std::string& account, const std::string& tips);
  // Brings the page to the front of contentView, adding its view first if it is not there yet.
  void place(BaseUIViewController& page);

  int64_t enterRegisterLocationType_ = kFromLoginHub;
  std::shared_ptr<KuvSegmentButton> kuvSegment_;
  std::shared_ptr<UserPhoneRegisteredViewController> phonePage_;
  std::shared_ptr<UserKuvKuvRegisteredViewController> accountPage_;
};
