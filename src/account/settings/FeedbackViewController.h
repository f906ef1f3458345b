#pragma once

#include <memory>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "screens/BaseUIViewController.h"

namespace platform::ui {
class Button;
class Label;
struct KeyboardChange;
}  // namespace platform::ui

// Feedback: an optional contact (50 units) and the text (500 units), each with its counter
// (FeedbackRules); the return key in the text submits. The panel follows the keyboard while the
// text is edited. A sent feedback thanks the user, takes no more touches and closes the screen
// 2 s later; a failure keeps the texts. Layout "FeedbackViewController". Main thread only.
class FeedbackViewController : public BaseUIViewController,
                               public platform::ui::TextFieldDelegate,
                               public platform::ui::TextViewDelegate {
 public:
  static constexpr char kLayoutName[] = "FeedbackViewController";
  static constexpr char kThanks[] = "感谢您的反馈，KuvKuv会做的更好！";
  static constexpr char kFailed[] = "提交失败,请稍候重试";
  static constexpr char kNoNetwork[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
  static constexpr double kCloseAfterSeconds = 2;
  // The panel rests under the top bar, and over the keyboard sits this much lower than flush.
  static constexpr double kPanelTop = 64;
  static constexpr double kOverKeyboardSlack = 70;

  static std::shared_ptr<FeedbackViewController> make();
  FeedbackViewController();
  ~FeedbackViewController() override;
  std::string className() const override { return "FeedbackViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void viewDidLoad() override;
  void submitButtonEvent(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);
  void requestInterface();

  bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;
  bool textFieldShouldClear(platform::ui::TextField& field) override;
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  bool textViewShouldChangeTextInRange(platform::ui::TextView& view, platform::ui::Utf16Range range,
                                       std::string_view replacement) override;
  void textViewDidChange(platform::ui::TextView& view) override;
  void textViewDidBeginEditing(platform::ui::TextView& view) override;
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

  const std::shared_ptr<platform::ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<platform::ui::TextField>& contactTextField() const { return contactTextField_; }
  const std::shared_ptr<platform::ui::TextView>& contentTextView() const { return contentTextView_; }
  const std::shared_ptr<platform::ui::Label>& wordsUpLab() const { return wordsUpLab_; }
  const std::shared_ptr<platform::ui::Label>& wordsDownLab() const { return wordsDownLab_; }
  const std::shared_ptr<platform::ui::Button>& sendButton() const { return sendButton_; }
  bool canMove() const { return canMove_; }

 private:
  void handleContactTextNumber();
  void handleContentTextNumber();
  void handleTextIsNULL();
  void handleFirstResponderEvent();
  void keyboardWillShow(const platform::ui::KeyboardChange& change);
  void keyboardWillHide(const platform::ui::KeyboardChange& change);
  void sendFeedBackRequestWithSuccess(const ResponsePtr& response);
  void sendFeedBackRequestWithFail(const ResponsePtr& response);

  std::shared_ptr<platform::ui::View> bgView_;
  std::shared_ptr<platform::ui::TextField> contactTextField_;
  std::shared_ptr<platform::ui::TextView> contentTextView_;
  std::shared_ptr<platform::ui::Label> wordsUpLab_;
  std::shared_ptr<platform::ui::Label> wordsDownLab_;
  std::shared_ptr<platform::ui::Button> sendButton_;
  bool canMove_ = false;
  platform::ObserverToken keyboardShows_;
  platform::ObserverToken keyboardHides_;
  platform::ObserverToken contactChanged_;
};
