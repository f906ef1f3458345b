/*
 * Flies the container and its content from one point to another as a single animation group, then
 * removes it from its superview. Both points must be set before startAnimation, which copies them
 * into the move.
 */
#include "gifts/animation/PromptBarPlayView.h"

#include "platform/ui/Animation.h"

namespace ui = platform::ui;

PromptBarPlayView::PromptBarPlayView(const ui::Rect& frame) : ui::View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setAlpha(0);
}

void PromptBarPlayView::startAnimation() {
  auto move = std::make_shared<ui::BasicAnimation>(ui::keypath::kPosition);
  move->fromValue = beginPoint_;
  move->toValue = endPoint_;
  move->duration = kMoveSeconds;
  move->timing = ui::TimingFunction::easeIn();
  // Holds the end point from 0.75 s until the group ends; otherwise the container would jump back
  // to its model position.
  move->fillMode = ui::FillMode::Forwards;
  auto fadeIn = std::make_shared<ui::BasicAnimation>(ui::keypath::kOpacity);
  fadeIn->fromValue = 0.0;
  fadeIn->toValue = 1.0;
  fadeIn->duration = kMoveSeconds;
  fadeIn->fillMode = ui::FillMode::Forwards;
  auto fadeOut = std::make_shared<ui::BasicAnimation>(ui::keypath::kOpacity);
  fadeOut->fromValue = 1.0;
  fadeOut->toValue = 0.0;
  // Counted from the group's start: 2.5 + 0.5 ends exactly with the 3.0 s group.
  fadeOut->beginTime = kFadeOutBegin;
  fadeOut->duration = kFadeOutSeconds;
  fadeOut->fillMode = ui::FillMode::Forwards;
  auto group = std::make_shared<ui::AnimationGroup>();
  group->animations = {move, fadeIn, fadeOut};
  group->duration = kFlightSeconds;
  // Weak, because the view holds the group and a strong reference would close a cycle.
  group->onStop = [weak = weak_from_this()](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  };
  addAnimation(group, kAnimationKey);
}
