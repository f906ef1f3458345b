#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SpeechKit.h"
#include "platform/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "screens/BaseUIViewController.h"

// What the hold-to-talk input tells the chat input panel. Held weakly; main thread.
class QVVoiceInputViewControllerDelegate {
 public:
  virtual ~QVVoiceInputViewControllerDelegate() = default;
  virtual void voiceCollectWillPrepareWithController() {}
  virtual void voiceCollectWillCollectWithController(int64_t /*secondsLeft*/) {}
  virtual void voiceCollectWillAnalyzeWithController() {}
  virtual void voiceAnalyzeFinishedWithResult(const std::string& /*text*/) {}
  virtual void voiceAnalyzeErrorWithController() {}
  virtual void sendTextClickedWithController() {}
};

// The hold-to-talk button over the speech kit (layout "QVVoiceInputViewController"). A press
// starts listening; a release, or 10 seconds, ends the recording; a recognised text waits 5
// seconds (the title counts down) and is then sent, or at once on a tap.
//
// States: 1 ready → 2 preparing (press) → 3 recording (speech begins or a second passes) → 4
// recognising (release or 10 s) → 5 send pending (a non-empty result) → 1 (sent or cancelled);
// a failed start, an error or an empty result return to 1.
//
// Threads: everything runs on the main thread; the kit's reports, which may come on a thread of
// the kit, are posted to the main loop (nobody waits for them) and dropped once this controller
// is gone.
class QVVoiceInputViewController : public BaseUIViewController {
 public:
  enum State : int32_t { kReady = 1, kPreparing = 2, kRecording = 3, kRecognising = 4, kSendPending = 5 };
  static constexpr char kLayoutName[] = "QVVoiceInputViewController";
  static constexpr int64_t kRecordingSeconds = 10;
  static constexpr int64_t kSendSeconds = 5;
  // What the recogniser is made with: the speech service's application id comes from the
  // bundle's info value "SpeechAppId" (a setting; empty when the package names none).
  static constexpr char kAppIdInfoKey[] = "SpeechAppId";
  static constexpr char kRecogniserTimeout[] = "20000";

  static std::shared_ptr<QVVoiceInputViewController> make();
  QVVoiceInputViewController();
  ~QVVoiceInputViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  void setDelegate(std::weak_ptr<QVVoiceInputViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The button's press and release.
  void onTouchDown(platform::ui::Control& sender);
  void onTouchUp(platform::ui::Control& sender);
  // In state 5 the send count-down stops and the state becomes 1.
  void cancelSendText();
  // Timers stopped, the recogniser cancelled, state 1.
  void cancelAll();

  [[nodiscard]] int32_t voiceInputType() const { return voiceInputType_; }
  // Stores the state; the button changes only for states 1 to 5.
  void setInputVoiceButtonTitleToType(int32_t type);
  [[nodiscard]] int64_t countDownSeconds() const { return countDownSeconds_; }
  [[nodiscard]] int64_t sendTextCountDownSeconds() const { return sendTextCountDownSeconds_; }
  [[nodiscard]] const std::shared_ptr<platform::ui::Button>& inputVoiceButton() const { return inputVoiceButton_; }

  // The kit's reports, on the main thread.
  void onBeginOfSpeech();
  void onResults(const platform::SpeechResultBatch& batch);
  void onCompleted(const platform::SpeechError& error);

 private:
  class Listener;
  std::shared_ptr<QVVoiceInputViewControllerDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<QVVoiceInputViewController> self() {
    return std::static_pointer_cast<QVVoiceInputViewController>(shared_from_this());
  }
  void makeRecognizer();
  void endRecording();
  void onRecordingTick();
  void onSendTick();
  void dealSendText();
  void stopTimer(std::shared_ptr<platform::Timer>& timer);

  std::weak_ptr<QVVoiceInputViewControllerDelegate> delegate_;
  std::shared_ptr<Listener> listener_;
  std::unique_ptr<platform::SpeechRecognizer> recognizer_;
  std::shared_ptr<platform::ui::Button> inputVoiceButton_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> devicePreparingIndicatorView_;
  std::shared_ptr<platform::Timer> countDownTimer_;
  std::shared_ptr<platform::Timer> sendTextCountDownTimer_;
  int32_t voiceInputType_ = kReady;
  int64_t countDownSeconds_ = kRecordingSeconds;
  int64_t sendTextCountDownSeconds_ = kSendSeconds;
  std::string textOfVoiceInput_;
};
