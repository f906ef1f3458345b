// The room screen's voice-input indicator and what it does when the chat panel reports on voice
// input: while the user speaks every player is muted and the chat panel takes no touches.
#include <numbers>

#include "foundation/KuvSkinManager.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

// The indicator's box, centred over the chat area and raised by kIconHolderRaise.
constexpr double kIconHolderSide = 130;
constexpr double kIconHolderRaise = 38;
constexpr double kIconSide = 60;
constexpr double kIconTop = 14;
constexpr double kTitleTop = 80;
constexpr double kTitleHeight = 20;
constexpr double kSubTitleTop = 100;
constexpr double kSubTitleHeight = 18;

std::shared_ptr<ui::Label> makeHudLabel(double top, double height, double fontSize) {
  auto label = std::make_shared<ui::Label>(ui::Rect{0, top, kIconHolderSide, height});
  label->setTextColor(ui::Color::white());
  label->setFont(ui::Font::systemFont(fontSize));
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

int32_t countDownOf(const std::optional<platform::UserInfo>& param) {
  if (!param) return 0;
  const auto it = param->find(QVLiveRoomViewController::kKeyVoiceInputHUDCountDownNumber);
  if (it == param->end()) return 0;
  if (const auto* n = std::any_cast<int32_t>(&it->second)) return *n;
  if (const auto* l = std::any_cast<int64_t>(&it->second)) return static_cast<int32_t>(*l);
  if (const auto* d = std::any_cast<double>(&it->second)) return static_cast<int32_t>(*d);
  return 0;
}

}  // namespace

// ---- Indicator --------------------------------------------------------------------------------------

void QVLiveRoomViewController::makeVoiceInputIndicator() {
  if (voiceInputHUDHolderView_) return;
  voiceInputHUDHolderView_ = std::make_shared<ui::View>();
  voiceInputHUDHolderView_->setBackgroundColor(ui::Color::clear());
  voiceinputHUDIconHolderView_ = std::make_shared<ui::View>(ui::Rect{0, 0, kIconHolderSide, kIconHolderSide});
  voiceinputHUDIconHolderView_->setBackgroundColor(ui::Color{0, 0, 0, 0.7});
  voiceinputHUDIconHolderView_->setCornerRadius(8);
  const ui::Rect iconFrame{(kIconHolderSide - kIconSide) / 2, kIconTop, kIconSide, kIconSide};
  voiceinputHUDIndicatorIcon_ = std::make_shared<ui::ImageView>(iconFrame);
  voiceinputHUDWaitIcon_ = std::make_shared<ui::ImageView>(iconFrame);
  voiceinputHUDWaitIcon_->setImage(KuvSkinManager::sharedManager().imageNamed("QVIndicator.bundle/loading_1"));
  voiceinputHUDWaitIcon_->setHidden(true);
  voiceInputHUDTitleLabel_ = makeHudLabel(kTitleTop, kTitleHeight, 15);
  voiceInputHUDSubTitleLabel_ = makeHudLabel(kSubTitleTop, kSubTitleHeight, 13);
  voiceinputHUDIconHolderView_->addSubview(voiceinputHUDIndicatorIcon_);
  voiceinputHUDIconHolderView_->addSubview(voiceinputHUDWaitIcon_);
  voiceinputHUDIconHolderView_->addSubview(voiceInputHUDTitleLabel_);
  voiceinputHUDIconHolderView_->addSubview(voiceInputHUDSubTitleLabel_);
  voiceInputHUDHolderView_->addSubview(voiceinputHUDIconHolderView_);
}

void QVLiveRoomViewController::setVoiceInputDisplayWithType(int32_t type,
                                                            const std::optional<platform::UserInfo>& param) {
  makeVoiceInputIndicator();
  const auto& skin = KuvSkinManager::sharedManager();
  switch (type) {
    case kVoiceEnded:
      stopRotateVoiceInputIconWithAnimation();
      voiceInputHUDHolderView_->removeFromSuperview();
      return;
    case kVoicePreparing:
      voiceInputHUDTitleLabel_->setHidden(true);
      voiceInputHUDSubTitleLabel_->setHidden(true);
      voiceinputHUDIndicatorIcon_->setImage(nullptr);
      startRotateVoiceInputIconWithAnimation();
      break;
    case kVoiceCollecting:
      voiceInputHUDTitleLabel_->setHidden(false);
      voiceInputHUDSubTitleLabel_->setHidden(false);
      voiceInputHUDTitleLabel_->setText("正在收集语音");
      voiceInputHUDSubTitleLabel_->setText("(" + std::to_string(countDownOf(param)) + "s)");
      stopRotateVoiceInputIconWithAnimation();
      voiceinputHUDIndicatorIcon_->setImage(skin.imageNamed("live_voiceInputHudCollect.png"));
      break;
    default:  // recognising
      voiceInputHUDTitleLabel_->setHidden(false);
      voiceInputHUDSubTitleLabel_->setHidden(false);
      voiceInputHUDTitleLabel_->setText("正在识别语音");
      voiceInputHUDSubTitleLabel_->setText("...");
      stopRotateVoiceInputIconWithAnimation();
      voiceinputHUDIndicatorIcon_->setImage(skin.imageNamed("live_voiceInputHudAnalyze.png"));
      break;
  }
  if (!viewChatBackground_) return;
  const auto bounds = viewChatBackground_->bounds();
  voiceInputHUDHolderView_->setFrame(bounds);
  voiceinputHUDIconHolderView_->setCenter(
      ui::Point{bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2 - kIconHolderRaise});
  viewChatBackground_->addSubview(voiceInputHUDHolderView_);
}

// ---- Wait icon: quarter turns chained while it rotates -------------------------------------------------

void QVLiveRoomViewController::startRotateVoiceInputIconWithAnimation() {
  if (rorateAnimating_) return;
  voiceinputHUDWaitIcon_->setHidden(false);
  rorateAnimating_ = true;
  rotateVoiceInputIconOneStep();
}

void QVLiveRoomViewController::rotateVoiceInputIconOneStep() {
  if (!rorateAnimating_ || !voiceinputHUDWaitIcon_) return;
  ui::AnimationParams params;
  params.name = "LoadingTransform";
  params.duration = kVoiceWaitStepSeconds;
  params.curve = ui::AnimationCurve::Linear;
  params.completion = platform::bindWeak(
      weakSelf(), [](QVLiveRoomViewController& self, bool /*finished*/) { self.rotateVoiceInputIconOneStep(); });
  const auto icon = voiceinputHUDWaitIcon_;
  ui::animate(params, [&] { icon->setTransform(icon->transform().rotated(std::numbers::pi / 2)); });
}

void QVLiveRoomViewController::stopRotateVoiceInputIconWithAnimation() {
  if (!rorateAnimating_) return;
  voiceinputHUDWaitIcon_->setHidden(true);
  rorateAnimating_ = false;
}

// ---- Chat panel's voice input -------------------------------------------------------------------------

void QVLiveRoomViewController::voiceCollectWillPrepareWithController() {
  if (chatViewController_ && chatViewController_->isViewLoaded()) {
    chatViewController_->view()->setUserInteractionEnabled(false);
  }
  setVoiceInputDisplayWithType(kVoicePreparing, std::nullopt);
  liveManager_->setAllPlayerAudioEnable(false);
}

void QVLiveRoomViewController::voiceCollectWillCollectWithController(int32_t secondsLeft) {
  setVoiceInputDisplayWithType(kVoiceCollecting, platform::UserInfo{{kKeyVoiceInputHUDCountDownNumber, secondsLeft}});
}

void QVLiveRoomViewController::voiceCollectWillAnalyzeWithController() {
  setVoiceInputDisplayWithType(kVoiceAnalyzing, std::nullopt);
}

void QVLiveRoomViewController::voiceCollectEndWithController() {
  if (chatViewController_ && chatViewController_->isViewLoaded()) {
    chatViewController_->view()->setUserInteractionEnabled(true);
  }
  setVoiceInputDisplayWithType(kVoiceEnded, std::nullopt);
  liveManager_->setAllPlayerAudioEnable(true);
}

// Only the end of the voice input gives the players their sound and the panel its touches back.
void QVLiveRoomViewController::voiceAnalyzeErrorWithController() {
  setVoiceInputDisplayWithType(kVoiceEnded, std::nullopt);
  showAutoDismissTextAlert("语音识别失败，请重试");
}
