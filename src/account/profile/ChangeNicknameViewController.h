#pragma once

#include <memory>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"

// The nickname editor: the field starts with the current name, a counter shows the length left
// (ideographs count twice, 20 in all) and the save button wants a length of 2. A name of 4 to 20
// is sent behind a waiting alert whose "取消修改" drops the answer; a success renames the current
// user everywhere, announces it and pops the editor 2 s later. Layout
// "ChangeNicknameViewController". Main thread only.
class ChangeNicknameViewController : public BaseUIViewController,
                                     public platform::ui::TextFieldDelegate,
                                     public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "ChangeNicknameViewController";
  static constexpr int kWaitingAlertTag = 100;
  static constexpr double kPopDelaySeconds = 2.0;

  static std::shared_ptr<ChangeNicknameViewController> initWithNickName(const std::string& nickName);
  ChangeNicknameViewController() : BaseUIViewController(kLayoutName) {}
  ~ChangeNicknameViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

  // Actions.
  void okButtonEvent(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);
  void sendToModifyNickName();

  // The field.
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;
  bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  bool textFieldShouldClear(platform::ui::TextField& field) override;
  // The waiting alert's "取消修改".
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] const std::string& nickName() const { return nickName_; }
  [[nodiscard]] std::shared_ptr<CommandAlertView> alertview() const { return alertview_; }

  std::shared_ptr<platform::ui::TextField> nickNameField;
  std::shared_ptr<platform::ui::Label> numberLab;
  std::shared_ptr<platform::ui::ImageView> nickNamebgImage;
  std::shared_ptr<platform::ui::Button> saveButton;

 private:
  void refreshCounter();
  void modified(const ResponsePtr& response);
  void refused(const ResponsePtr& response);
  void dismissAlert();

  std::string nickName_;
  std::string sentName_;
  std::shared_ptr<CommandAlertView> alertview_;
  int32_t requestId_ = 0;
  platform::ObserverToken textChanges_;
};
