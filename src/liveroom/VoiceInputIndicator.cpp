/*
 * Builds one box of icons and labels and reuses it for every stage of voice input. show() first
 * sets the look of the stage, then lays the holder over the chat area with the box near its
 * centre. The wait icon turns through a chain of short animations, each starting the next from its
 * completion. The turning_ flag keeps that chain going, and clearing it makes the next completion
 * end it.
 */
#include "liveroom/VoiceInputIndicator.h"

#include <initializer_list>
#include <numbers>
#include <string>

#include "foundation/KuvSkinManager.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

constexpr double kBoxSide = 130;
constexpr double kBoxCornerRadius = 8;
constexpr double kIconSide = 60;
constexpr double kIconTop = 14;
constexpr double kTitleTop = 80;
constexpr double kTitleHeight = 20;
constexpr double kTitleFontSize = 15;
constexpr double kSubtitleTop = 100;
constexpr double kSubtitleHeight = 18;
constexpr double kSubtitleFontSize = 13;

// The label is as wide as the box, so centred text sits in the middle of the box.
std::shared_ptr<ui::Label> makeLabel(double top, double height, double fontSize) {
  auto label = std::make_shared<ui::Label>(ui::Rect{0, top, kBoxSide, height});
  label->setTextColor(ui::Color::white());
  label->setFont(ui::Font::systemFont(fontSize));
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

}  // namespace

std::shared_ptr<VoiceInputIndicator> VoiceInputIndicator::make() {
  return std::make_shared<VoiceInputIndicator>(Key{});
}

VoiceInputIndicator::VoiceInputIndicator(Key)
    : holder_(std::make_shared<ui::View>()),
      box_(std::make_shared<ui::View>(ui::Rect{0, 0, kBoxSide, kBoxSide})),
      title_(makeLabel(kTitleTop, kTitleHeight, kTitleFontSize)),
      subtitle_(makeLabel(kSubtitleTop, kSubtitleHeight, kSubtitleFontSize)) {
  holder_->setBackgroundColor(ui::Color::clear());
  box_->setBackgroundColor(ui::Color{0, 0, 0, 0.7});
  box_->setCornerRadius(kBoxCornerRadius);
  // Both icons share this frame, at x = (130 - 60) / 2 = 35, so one takes the other's place.
  const ui::Rect iconFrame{(kBoxSide - kIconSide) / 2, kIconTop, kIconSide, kIconSide};
  stageIcon_ = std::make_shared<ui::ImageView>(iconFrame);
  waitIcon_ = std::make_shared<ui::ImageView>(iconFrame);
  waitIcon_->setImage(KuvSkinManager::sharedManager().imageNamed("QVIndicator.bundle/loading_1"));
  // Hidden to agree with turning_, which starts false; startTurning() shows it.
  waitIcon_->setHidden(true);
  // The element type is spelled out because the parts have different pointer types, from which no
  // common list type could be deduced.
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{stageIcon_, waitIcon_, title_, subtitle_}) {
    box_->addSubview(part);
  }
  holder_->addSubview(box_);
}

void VoiceInputIndicator::show(int32_t stage, std::optional<int32_t> secondsLeft,
                               const std::shared_ptr<ui::View>& chatArea) {
  const auto& skin = KuvSkinManager::sharedManager();
  switch (stage) {
    case kEnded:
      // Stops the chain before the view goes; the return then skips the code below that would add
      // the holder again.
      stopTurning();
      holder_->removeFromSuperview();
      return;
    case kPreparing:
      title_->setHidden(true);
      subtitle_->setHidden(true);
      // Removes the last stage's picture, which would otherwise show in the same place as the wait
      // icon.
      stageIcon_->setImage(nullptr);
      startTurning();
      break;
    case kCollecting:
      title_->setHidden(false);
      subtitle_->setHidden(false);
      title_->setText("正在收集语音");
      // 12 seconds left reads "(12s)"; a missing value reads "(0s)".
      subtitle_->setText("(" + std::to_string(secondsLeft.value_or(0)) + "s)");
      stopTurning();
      stageIcon_->setImage(skin.imageNamed("live_voiceInputHudCollect.png"));
      break;
    default:  // recognising
      title_->setHidden(false);
      subtitle_->setHidden(false);
      title_->setText("正在识别语音");
      subtitle_->setText("...");
      stopTurning();
      stageIcon_->setImage(skin.imageNamed("live_voiceInputHudAnalyze.png"));
      break;
  }
  // Without a chat area the look is still updated, but the holder stays where it was.
  if (!chatArea) return;
  const auto bounds = chatArea->bounds();
  holder_->setFrame(bounds);
  // In an area of 320 x 400 the centre lands at (160, 162), 38 above the middle.
  box_->setCenter(ui::Point{bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2 - kRaise});
  chatArea->addSubview(holder_);
}

// ---- Wait icon: quarter turns chained while it turns ---------------------------------------------------

void VoiceInputIndicator::startTurning() {
  // A repeated preparing stage must not start a second chain, which would turn the icon faster.
  if (turning_) return;
  waitIcon_->setHidden(false);
  turning_ = true;
  turnOneStep();
}

void VoiceInputIndicator::turnOneStep() {
  if (!turning_) return;
  ui::AnimationParams params;
  params.name = "LoadingTransform";
  params.duration = kWaitStepSeconds;
  params.curve = ui::AnimationCurve::Linear;
  // The finished flag is ignored: turning_ alone decides whether another step follows.
  params.completion =
      platform::bindWeak(weak_from_this(), [](VoiceInputIndicator& self, bool /*finished*/) { self.turnOneStep(); });
  const auto icon = waitIcon_;
  // Each step adds 90 degrees to the present transform, so four steps make a full turn in 0.96 s;
  // the linear curve keeps the speed even across steps.
  ui::animate(params, [&] { icon->setTransform(icon->transform().rotated(std::numbers::pi / 2)); });
}

void VoiceInputIndicator::stopTurning() {
  if (!turning_) return;
  waitIcon_->setHidden(true);
  turning_ = false;
}
