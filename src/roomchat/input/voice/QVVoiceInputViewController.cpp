/*
 * Runs hold-to-talk: records while the button is held, has the speech recognised, then counts down
 * to sending the text. One state drives it all, from kReady through kPreparing, kRecording and
 * kRecognising to kSendPending and back to kReady on a send, a failure or a cancel. Touches, two
 * one-second timers and the recogniser's reports move it, and each handler checks the state where
 * a late event could do harm. The delegate is told of each stage and does the actual sending.
 */
#include "roomchat/input/voice/QVVoiceInputViewController.h"

#include "foundation/StringAdditions.h"
#include "platform/Analytics.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

namespace {

constexpr char kVoiceEvent[] = "useXunfei";

void logVoiceEvent(const char* label) { platform::Analytics::shared().event(kVoiceEvent, {{"label", label}}); }

}  // namespace

// Hears the recogniser on whatever thread it reports and posts each report to the main loop;
// the copy it posts is the report's own, and a controller gone by then hears nothing.
class QVVoiceInputViewController::Listener : public platform::SpeechRecognizerDelegate {
 public:
  explicit Listener(std::weak_ptr<QVVoiceInputViewController> owner) : owner_(std::move(owner)) {}
  void onBeginOfSpeech() override {
    post([](QVVoiceInputViewController& c) { c.onBeginOfSpeech(); });
  }
  void onResults(const platform::SpeechResultBatch& batch) override {
    post([batch](QVVoiceInputViewController& c) { c.onResults(batch); });
  }
  void onCompleted(const platform::SpeechError& error) override {
    post([error](QVVoiceInputViewController& c) { c.onCompleted(error); });
  }

 private:
  template <class F>
  void post(F fn) {
    platform::RunLoop::main().postAsync(platform::bindWeak(owner_, std::move(fn)));
  }
  const std::weak_ptr<QVVoiceInputViewController> owner_;
};

std::shared_ptr<QVVoiceInputViewController> QVVoiceInputViewController::make() {
  auto controller = std::make_shared<QVVoiceInputViewController>();
  // Runs after construction because the listener takes a reference from self(), which needs the
  // controller to have a shared owner.
  controller->makeRecognizer();
  return controller;
}

QVVoiceInputViewController::QVVoiceInputViewController() : BaseUIViewController(kLayoutName) {}

QVVoiceInputViewController::~QVVoiceInputViewController() {
  stopTimer(countDownTimer_);
  stopTimer(sendTextCountDownTimer_);
  if (recognizer_) {
    recognizer_->stopListening();
    recognizer_->cancel();
  }
}

const ui::LayoutBindings& QVVoiceInputViewController::layoutBindings() const {
  using C = QVVoiceInputViewController;
  // Built once for the class and starts from the base's bindings, so the base's own outlets and
  // actions stay connected.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("inputVoiceButton", &C::inputVoiceButton_)
                                              .outlet("devicePreparingIndicatorView", &C::devicePreparingIndicatorView_)
                                              .action("onTouchDown", &C::onTouchDown)
                                              .action("onTouchUp", &C::onTouchUp);
  return table;
}

void QVVoiceInputViewController::makeRecognizer() {
  listener_ = std::make_shared<Listener>(self());
  const std::string appId = platform::Bundle::mainBundle().infoValue(kAppIdInfoKey);
  recognizer_ =
      platform::SpeechKit::shared()->createRecognizer("appid=" + appId + ",timeout=" + kRecogniserTimeout, listener_);
  // Without a recogniser the controller still works as a view; a press then reports an error and
  // returns to kReady.
  if (!recognizer_) return;
  recognizer_->setParameter("domain", "iat");
  recognizer_->setParameter("sample_rate", "16000");
  recognizer_->setParameter("plain_result", "0");
  recognizer_->setParameter("vad_bos", "10000");
  recognizer_->setParameter("vad_eos", "10000");
}

void QVVoiceInputViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // A state set before the view was loaded was only stored; this draws it.
  setInputVoiceButtonTitleToType(voiceInputType_);
}

void QVVoiceInputViewController::setInputVoiceButtonTitleToType(int32_t type) {
  // Stored before the check, so the state moves on even while there is no view to show it.
  voiceInputType_ = type;
  if (type < kReady || type > kSendPending || !isViewLoaded()) return;
  if (devicePreparingIndicatorView_) {
    if (type == kPreparing) {
      devicePreparingIndicatorView_->startAnimating();
    } else {
      devicePreparingIndicatorView_->stopAnimating();
    }
  }
  if (!inputVoiceButton_) return;
  static constexpr const char* kTitles[] = {"按住说话", "录音准备中", "松开结束", "正在识别语音..."};
  // The titles are indexed by distance from kReady, so their order must follow the states.
  // kSendPending has no entry because its title carries the count, such as "发送(3s)".
  const std::string title =
      type == kSendPending ? "发送(" + std::to_string(sendTextCountDownSeconds_) + "s)" : kTitles[type - kReady];
  inputVoiceButton_->setTitle(title, ui::ControlStateNormal);
  inputVoiceButton_->setEnabled(type != kRecording && type != kRecognising);
}

// Takes the pointer by reference so that the caller's field is emptied as well; a null timer is
// fine.
void QVVoiceInputViewController::stopTimer(std::shared_ptr<platform::Timer>& timer) {
  if (timer) timer->invalidate();
  timer.reset();
}

// ---- Press and release ------------------------------------------------------------------------------

void QVVoiceInputViewController::onTouchDown(ui::Control& /*sender*/) {
  // Comes before the state check because the release turns dragging on again in whatever state it
  // finds.
  setNavigationControllerDragEnabled(false);
  // In kSendPending the press does nothing here; its release sends the text.
  if (voiceInputType_ != kReady) return;
  if (auto d = delegate()) d->voiceCollectWillPrepareWithController();
  // Each recording gathers its own text: pieces of a failed attempt never lead the next one.
  textOfVoiceInput_.clear();
  if (recognizer_ && recognizer_->startListening()) {
    setInputVoiceButtonTitleToType(kPreparing);
    // The time runs from the press, not from the first speech. The count is set before the timer
    // starts, as onBeginOfSpeech may report it before the first tick.
    countDownSeconds_ = kRecordingSeconds;
    setInputVoiceButtonTitleToType(kPreparing);
    stopTimer(countDownTimer_);
    countDownTimer_ = platform::Timer::scheduledTimer(
        platform::seconds(1.0), true,
        platform::bindWeak(self(), [](QVVoiceInputViewController& c) { c.onRecordingTick(); }));
    return;
  }
  // The delegate has already heard of the preparation, so a failed start must be reported to close
  // it.
  if (auto d = delegate()) d->voiceAnalyzeErrorWithController();
  setInputVoiceButtonTitleToType(kReady);
}

// In kReady or kRecognising only the dragging is restored, for instance when the time ran out
// before the finger was lifted.
void QVVoiceInputViewController::onTouchUp(ui::Control& /*sender*/) {
  setNavigationControllerDragEnabled(true);
  if (voiceInputType_ == kSendPending) {
    dealSendText();
  } else if (voiceInputType_ == kPreparing || voiceInputType_ == kRecording) {
    endRecording();
  }
}

// Shared by the release and the end of the time. The timer has to stop here, because a further
// tick would set the state back to kRecording. Reports made during stopListening are posted to the
// main loop, so they arrive after kRecognising is set.
void QVVoiceInputViewController::endRecording() {
  if (auto d = delegate()) d->voiceCollectWillAnalyzeWithController();
  if (recognizer_) recognizer_->stopListening();
  stopTimer(countDownTimer_);
  setInputVoiceButtonTitleToType(kRecognising);
}

// From a count of 3 the ticks report 2 and 1, and the third ends the recording. A tick also moves
// kPreparing on to kRecording when no start of speech has been reported.
void QVVoiceInputViewController::onRecordingTick() {
  --countDownSeconds_;
  if (countDownSeconds_ > 0) {
    if (auto d = delegate()) d->voiceCollectWillCollectWithController(countDownSeconds_);
    setInputVoiceButtonTitleToType(kRecording);
    return;
  }
  if (voiceInputType_ == kPreparing || voiceInputType_ == kRecording) endRecording();
}

// ---- The kit's reports ------------------------------------------------------------------------------

void QVVoiceInputViewController::onBeginOfSpeech() {
  // A report posted before a release or cancel can arrive after it and must not bring the
  // recording state back.
  if (voiceInputType_ != kPreparing && voiceInputType_ != kRecording) return;
  if (auto d = delegate()) d->voiceCollectWillCollectWithController(countDownSeconds_);
  setInputVoiceButtonTitleToType(kRecording);
}

void QVVoiceInputViewController::onResults(const platform::SpeechResultBatch& batch) {
  if (batch.empty()) return;
  // Only the first entry of a batch is read, without its scores. Pieces are appended in order of
  // arrival, so the text grows over several reports.
  for (const auto& [piece, score] : batch.front()) textOfVoiceInput_ += piece;
}

void QVVoiceInputViewController::onCompleted(const platform::SpeechError& error) {
  // A recognition that was cancelled or already ended has nothing more to say.
  if (voiceInputType_ == kReady || voiceInputType_ == kSendPending) return;
  // Recognition can complete while the button is still held, with the recording timer running.
  stopTimer(countDownTimer_);
  // Success needs text too: code 0 with a blank result goes the way of an error.
  if (error.code == 0 && !isBlankString(std::optional<std::string_view>(textOfVoiceInput_))) {
    // Set before the state, because the kSendPending title shows this count.
    sendTextCountDownSeconds_ = kSendSeconds;
    setInputVoiceButtonTitleToType(kSendPending);
    stopTimer(sendTextCountDownTimer_);
    sendTextCountDownTimer_ = platform::Timer::scheduledTimer(
        platform::seconds(1.0), true,
        platform::bindWeak(self(), [](QVVoiceInputViewController& c) { c.onSendTick(); }));
    const std::string text = textOfVoiceInput_;
    textOfVoiceInput_.clear();
    // Called last, when the countdown runs and the buffer is empty, so a cancelSendText made from
    // inside the delegate takes effect.
    if (auto d = delegate()) d->voiceAnalyzeFinishedWithResult(text);
    return;
  }
  if (auto d = delegate()) d->voiceAnalyzeErrorWithController();
  setInputVoiceButtonTitleToType(kReady);
  logVoiceEvent("语音识别失败");
}

// ---- Sending ------------------------------------------------------------------------------------------

void QVVoiceInputViewController::onSendTick() {
  // From a count of 3 the title shows 3, 2 and 1, and the third tick sends.
  --sendTextCountDownSeconds_;
  if (sendTextCountDownSeconds_ > 0) {
    setInputVoiceButtonTitleToType(kSendPending);
    return;
  }
  dealSendText();
  logVoiceEvent("发送(自动)");
}

// The one way to send, for the press and the countdown alike. The timer stops first, so one text
// cannot be sent twice.
void QVVoiceInputViewController::dealSendText() {
  stopTimer(sendTextCountDownTimer_);
  if (auto d = delegate()) d->sendTextClickedWithController();
  setInputVoiceButtonTitleToType(kReady);
}

void QVVoiceInputViewController::cancelSendText() {
  // Leaves a recording or a running recognition untouched; cancelAll is the call that ends those.
  if (voiceInputType_ != kSendPending) return;
  stopTimer(sendTextCountDownTimer_);
  setInputVoiceButtonTitleToType(kReady);
}

// Returns to kReady from any state without telling the delegate. A completion that the recogniser
// still reports finds kReady and is ignored by onCompleted.
void QVVoiceInputViewController::cancelAll() {
  stopTimer(countDownTimer_);
  stopTimer(sendTextCountDownTimer_);
  if (recognizer_) recognizer_->cancel();
  setInputVoiceButtonTitleToType(kReady);
}
