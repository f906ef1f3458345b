/*
 * Holds one node of the view tree: its geometry, look, ordered children, layout, changed area and
 * link to the animation engine. An animatable setter first passes the change to
 * recordAnimatableChange while the old model value is still stored, then writes the field and
 * grows the dirty rect. The presented readers go the other way: presentation() starts from the
 * model fields and lays the values reported by animations_ over them. Adding or moving a child
 * ends in insertSubviewImpl, which fixes the order of hooks, unlinking and linking. Loops that
 * call into children walk a copy of subviews_, since a hook may change the list.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/MainThread.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewAnimations.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Puts the rect around the origin first, so the transform acts about the centre, then shifts it to
// `center`. The origin of `bounds` plays no part, so scrolling leaves the frame alone. Centre (50,
// 40) with a 20 by 10 size gives (40, 35, 20, 10).
Rect frameOf(Point center, const Rect& bounds, const AffineTransform& t) {
  const Rect local{-bounds.width() / 2, -bounds.height() / 2, bounds.width(), bounds.height()};
  if (t.isIdentity()) return local.offsetBy(center.x, center.y);
  return t.apply(local).offsetBy(center.x, center.y);
}

// One axis of autoresizing: the new (margin-before, length) given which parts stretch.
std::pair<double, double> resizeAxis(double before, double length, double oldSuper, double newSuper, bool flexBefore,
                                     bool flexLength, bool flexAfter) {
  const double delta = newSuper - oldSuper;
  // Leaving here when nothing is flexible also keeps `share` from dividing by a zero `count`.
  if (delta == 0 || !(flexBefore || flexLength || flexAfter)) return {before, length};
  // Negative when the view reaches past its superview's far edge; such a part then weighs zero in
  // the sharing.
  const double after = oldSuper - before - length;
  // The change is shared among the flexible parts in proportion to their sizes (evenly when
  // they are all zero), so a centred view stays centred.
  double total = 0;
  int count = 0;
  if (flexBefore) total += std::max(0.0, before), ++count;
  if (flexLength) total += std::max(0.0, length), ++count;
  if (flexAfter) total += std::max(0.0, after), ++count;
  // Growing from 100 to 200 with before 25, length 50 and both margins flexible: total is 50, so
  // `before` gains 100 * 25 / 50 = 50 and becomes 75, leaving 75 on the far side too.
  auto share = [&](double part) { return total > 0 ? delta * std::max(0.0, part) / total : delta / count; };
  if (flexBefore) before += share(before);
  if (flexLength) length += share(length);
  return {before, length};
}

}  // namespace

Rect View::Presentation::frame() const { return frameOf(center, bounds, transform); }

// Created with the view and kept for its whole life, which is why other methods use animations_
// without a null check.
View::View() : animations_(std::make_unique<ViewAnimations>()) {}

View::View(const Rect& frame) : View() {
  bounds_ = Rect{0, 0, frame.width(), frame.height()};
  center_ = frame.center();
}

View::~View() {
  // Completions of animations still running learn that they did not finish.
  animations_->stopAll(false);
}

// ---- Geometry ----------------------------------------------------------------------------------

Rect View::frame() const { return frameOf(center_, bounds_, transform_); }

void View::setFrame(const Rect& frame) {
  KUV_ASSERT_MAIN_THREAD();
  // With a transform the frame is a bounding box; the size then stays what it was.
  Rect bounds = bounds_;
  // Just the size is replaced, so a scrolled bounds origin survives a new frame.
  if (transform_.isIdentity()) bounds.size = frame.size;
  // Going through both setters means that an animation block records position and bounds as two
  // separate changes.
  setCenter(frame.center());
  setBounds(bounds);
}

void View::setBounds(const Rect& bounds) {
  KUV_ASSERT_MAIN_THREAD();
  // Has to come before bounds_ is written: with no animation running, the start value is read from
  // the model, and after the write it would equal the end value.
  recordAnimatableChange(keypath::kBounds, bounds);
  const Size oldSize = bounds_.size;
  // The superview is marked twice, with the frame before and after the change, so that an area
  // uncovered by a shrinking view is repainted as well.
  if (auto sup = superview()) sup->setNeedsDisplayInRect(frame());
  bounds_ = bounds;
  setNeedsDisplay();
  if (auto sup = superview()) sup->setNeedsDisplayInRect(frame());
  // A change of origin alone, as in scrolling, asks for no layout. resizeSubviews reads the new
  // size from bounds_, so it must run after the assignment and be handed the old size.
  if (oldSize != bounds.size) {
    needsLayout_ = true;
    if (autoresizesSubviews_) resizeSubviews(oldSize);
  }
}

void View::setCenter(Point center) {
  KUV_ASSERT_MAIN_THREAD();
  recordAnimatableChange(keypath::kPosition, center);
  // Moving a view leaves its own content as it was, so the old and new areas are marked in the
  // superview; a root has none and marks itself.
  auto sup = superview();
  if (sup) sup->setNeedsDisplayInRect(frame());
  center_ = center;
  if (sup)
    sup->setNeedsDisplayInRect(frame());
  else
    setNeedsDisplay();
}

void View::setTransform(const AffineTransform& transform) {
  KUV_ASSERT_MAIN_THREAD();
  recordAnimatableChange(keypath::kTransform, transform);
  // Same scheme as setCenter: frame() depends on transform_, so it is read once on each side of
  // the assignment.
  auto sup = superview();
  if (sup) sup->setNeedsDisplayInRect(frame());
  transform_ = transform;
  if (sup)
    sup->setNeedsDisplayInRect(frame());
  else
    setNeedsDisplay();
}

// Moves the middle of the bounds to the origin, applies the transform there, then moves to
// center_. With bounds (0, 30, 100, 100), centre (50, 50) and no transform, the point (0, 30)
// becomes (-50, -50) and then (0, 0): the visible top-left corner.
AffineTransform View::transformToSuperview() const {
  const double w = bounds_.width(), h = bounds_.height();
  return AffineTransform::translation(-(bounds_.x() + w / 2), -(bounds_.y() + h / 2))
      .concat(transform_)
      .concat(AffineTransform::translation(center_.x, center_.y));
}

// Joins the maps of each view below the root, innermost first. The root's own centre and transform
// are left out, so the result is in the root's own coordinates, and for a root it is the identity.
AffineTransform View::transformToRoot() const {
  AffineTransform m;
  const View* v = this;
  for (auto sup = v->superview(); sup; sup = sup->superview()) {
    m = m.concat(v->transformToSuperview());
    v = sup.get();
  }
  return m;
}

Point View::convertPointTo(Point p, const View* other) const {
  // The root serves as the common space: up from this view, then down into `other` by the inverse
  // of its map.
  const Point q = transformToRoot().apply(p);
  return other ? other->transformToRoot().inverted().apply(q) : q;
}

Point View::convertPointFrom(Point p, const View* other) const {
  const Point q = other ? other->transformToRoot().apply(p) : p;
  return transformToRoot().inverted().apply(q);
}

Rect View::convertRectTo(const Rect& r, const View* other) const {
  AffineTransform m = transformToRoot();
  // The two maps are joined before the rect is mapped, so its bounding box is taken once; boxing
  // it at the root and again in `other` could enlarge it when a rotation is involved.
  if (other) m = m.concat(other->transformToRoot().inverted());
  return m.apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* other) const {
  AffineTransform m = other ? other->transformToRoot() : AffineTransform{};
  m = m.concat(transformToRoot().inverted());
  return m.apply(r);
}

bool View::pointInside(Point p) const { return bounds_.contains(p); }

// ---- Appearance --------------------------------------------------------------------------------

void View::setAlpha(double alpha) {
  KUV_ASSERT_MAIN_THREAD();
  alpha = std::clamp(alpha, 0.0, 1.0);
  // Recorded after clamping, so the animation ends on the value the model will hold: setAlpha(1.5)
  // animates to 1.
  recordAnimatableChange(keypath::kOpacity, alpha);
  alpha_ = alpha;
  setNeedsDisplay();
}

void View::setHidden(bool hidden) {
  KUV_ASSERT_MAIN_THREAD();
  // Setting the same value again stops here, so hiddenDidChange() runs for real changes alone.
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (auto sup = superview()) sup->setNeedsDisplayInRect(frame());
  setNeedsDisplay();
  hiddenDidChange();
}

void View::setBackgroundColor(std::optional<Color> color) {
  KUV_ASSERT_MAIN_THREAD();
  recordAnimatableChange(keypath::kBackgroundColor, color.value_or(Color::clear()));
  backgroundColor_ = color;
  setNeedsDisplay();
}

void View::setClipsToBounds(bool clips) {
  KUV_ASSERT_MAIN_THREAD();
  clipsToBounds_ = clips;
  setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
  KUV_ASSERT_MAIN_THREAD();
  contentMode_ = mode;
  setNeedsDisplay();
}

void View::setCornerRadius(double radius) {
  KUV_ASSERT_MAIN_THREAD();
  cornerRadius_ = std::max(0.0, radius);
  setNeedsDisplay();
}

void View::setBorderWidth(double width) {
  KUV_ASSERT_MAIN_THREAD();
  borderWidth_ = std::max(0.0, width);
  setNeedsDisplay();
}

void View::setBorderColor(Color color) {
  KUV_ASSERT_MAIN_THREAD();
  borderColor_ = color;
  setNeedsDisplay();
}

void View::setShadowColor(Color color) {
  KUV_ASSERT_MAIN_THREAD();
  shadowColor_ = color;
  setNeedsDisplay();
}

void View::setShadowOpacity(double opacity) {
  KUV_ASSERT_MAIN_THREAD();
  shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
  setNeedsDisplay();
}

void View::setShadowRadius(double radius) {
  KUV_ASSERT_MAIN_THREAD();
  shadowRadius_ = std::max(0.0, radius);
  setNeedsDisplay();
}

void View::setShadowOffset(Size offset) {
  KUV_ASSERT_MAIN_THREAD();
  shadowOffset_ = offset;
  setNeedsDisplay();
}

void View::setShadowPath(std::optional<Path> path) {
  KUV_ASSERT_MAIN_THREAD();
  shadowPath_ = std::move(path);
  setNeedsDisplay();
}

void View::setContents(ImageRef image) {
  KUV_ASSERT_MAIN_THREAD();
  // Not animated by blocks: a new picture shows at once (layer animations may animate it).
  contents_ = std::move(image);
  setNeedsDisplay();
}

// ---- Tags --------------------------------------------------------------------------------------

std::shared_ptr<View> View::viewWithTag(int tag) {
  // A match needs a view held by a shared_ptr, as shared_from_this throws otherwise. Tags start at
  // 0, so looking for 0 finds the first view whose tag was not set.
  if (tag_ == tag) return shared_from_this();
  // A copy: nothing here changes the tree, but a subclass's tag lookup might.
  const auto children = subviews_;
  for (const auto& child : children) {
    if (auto found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// ---- The tree ----------------------------------------------------------------------------------

Window* View::windowPtr() const {
  // Climbs to the topmost ancestor and tests that one alone: a tree counts as being in a window
  // when its root is the Window.
  const View* v = this;
  for (auto sup = superview(); sup; sup = sup->superview()) v = sup.get();
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::window() const {
  Window* w = windowPtr();
  // A window not held by a shared_ptr (a test's local) has no handle to give.
  return w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
}

bool View::isDescendantOf(const View* view) const {
  if (!view) return false;
  if (view == this) return true;
  for (auto sup = superview(); sup; sup = sup->superview()) {
    if (sup.get() == view) return true;
  }
  return false;
}

std::optional<std::size_t> View::indexOfSubview(const View* view) const {
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == view) return i;
  }
  return std::nullopt;
}

void View::notifyWillMoveToWindow(Window* window) {
  // The view hears first, then its controller, then the subtree. The copied list also keeps the
  // children alive should a hook detach them.
  willMoveToWindow(window);
  controllerWillMoveToWindow(window);
  const auto children = subviews_;
  for (const auto& child : children) child->notifyWillMoveToWindow(window);
}

void View::notifyDidMoveToWindow() {
  didMoveToWindow();
  controllerDidMoveToWindow();
  const auto children = subviews_;
  for (const auto& child : children) child->notifyDidMoveToWindow();
}

// The bare unlinking step shared by moving and removing; the callers send the other notifications.
// The caller must hold a reference to this view, because the erase may drop the last one held by
// the tree.
void View::detachFromSuperview() {
  auto sup = superview();
  if (!sup) return;
  // Called while the view is still listed, so the superview's hook can find it. The index is
  // looked up afterwards because the hook may have reordered the list.
  sup->willRemoveSubview(this);
  sup->setNeedsDisplayInRect(frame());
  if (auto i = sup->indexOfSubview(this)) sup->subviews_.erase(sup->subviews_.begin() + std::ptrdiff_t(*i));
  superview_.reset();
}

void View::insertSubviewImpl(const std::shared_ptr<View>& view, std::size_t index) {
  KUV_ASSERT_MAIN_THREAD();
  // Refusing an ancestor keeps cycles out of the tree, where the climbing loops would never end
  // and the shared pointers would keep each other alive.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  const std::shared_ptr<View> keep = view;  // the old superview may hold the last reference
  // Within the same parent this is a plain reorder, without hooks. `index` counts positions after
  // the removal: adding A again to [A, B, C] passes 3, which is cut to 2 and gives [B, C, A].
  if (view->superview().get() == this) {
    if (auto i = indexOfSubview(view.get())) subviews_.erase(subviews_.begin() + std::ptrdiff_t(*i));
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), keep);
    setNeedsDisplayInRect(keep->frame());
    return;
  }
  // Both windows are read while the view is still attached; once detached it could not reach its
  // old one. A move inside one window sends no window notifications.
  Window* newWindow = windowPtr();
  Window* oldWindow = keep->windowPtr();
  keep->willMoveToSuperview(this);
  if (newWindow != oldWindow) keep->notifyWillMoveToWindow(newWindow);
  // Running animations are not stopped here, unlike in removeFromSuperview, so a view can change
  // parents in the middle of one.
  keep->detachFromSuperview();
  // Clamped only now, since the hooks called above may have changed the length of this list.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), keep);
  // The link back is set before the "did" hooks, so they already see the new superview. It is
  // empty when this view is not held by a shared_ptr.
  keep->superview_ = weak_from_this();
  keep->didMoveToSuperview();
  if (newWindow != oldWindow) keep->notifyDidMoveToWindow();
  didAddSubview(keep.get());
  setNeedsDisplayInRect(keep->frame());
}

void View::addSubview(const std::shared_ptr<View>& view) {
  KUV_ASSERT_MAIN_THREAD();
  insertSubviewImpl(view, subviews_.size());
}

void View::insertSubviewAt(const std::shared_ptr<View>& view, std::size_t index) {
  KUV_ASSERT_MAIN_THREAD();
  insertSubviewImpl(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  KUV_ASSERT_MAIN_THREAD();
  if (!view) return;
  if (!sibling || sibling == view.get() || !indexOfSubview(sibling)) return addSubview(view);
  // The sibling's index once `view` is out of the list.
  std::size_t index = *indexOfSubview(sibling);
  // Putting A below C in [A, B, C]: C is at 2, but taking A out moves it to 1, and inserting there
  // gives [B, A, C].
  if (auto own = indexOfSubview(view.get()); own && *own < index) --index;
  insertSubviewImpl(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  KUV_ASSERT_MAIN_THREAD();
  if (!view) return;
  if (!sibling || sibling == view.get() || !indexOfSubview(sibling)) return addSubview(view);
  std::size_t index = *indexOfSubview(sibling);
  // Same correction as for below, then one further: A above B in [A, B, C] turns 1 into 0, and
  // inserting at 1 gives [B, A, C].
  if (auto own = indexOfSubview(view.get()); own && *own < index) --index;
  insertSubviewImpl(view, index + 1);
}

void View::bringSubviewToFront(const View* view) {
  KUV_ASSERT_MAIN_THREAD();
  auto i = indexOfSubview(view);
  if (!i) return;
  // A rotation keeps the order of the others: bringing B to the front of [A, B, C, D] gives [A, C,
  // D, B].
  std::rotate(subviews_.begin() + std::ptrdiff_t(*i), subviews_.begin() + std::ptrdiff_t(*i) + 1, subviews_.end());
  setNeedsDisplayInRect(view->frame());
}

void View::sendSubviewToBack(const View* view) {
  KUV_ASSERT_MAIN_THREAD();
  auto i = indexOfSubview(view);
  if (!i) return;
  // The mirror case: sending C to the back of [A, B, C, D] gives [C, A, B, D], and views above C's
  // old place do not move.
  std::rotate(subviews_.begin(), subviews_.begin() + std::ptrdiff_t(*i), subviews_.begin() + std::ptrdiff_t(*i) + 1);
  setNeedsDisplayInRect(view->frame());
}

void View::exchangeSubviews(std::size_t index1, std::size_t index2) {
  KUV_ASSERT_MAIN_THREAD();
  if (index1 >= subviews_.size() || index2 >= subviews_.size()) return;
  std::swap(subviews_[index1], subviews_[index2]);
  setNeedsDisplayInRect(subviews_[index1]->frame().united(subviews_[index2]->frame()));
}

void View::removeFromSuperview() {
  KUV_ASSERT_MAIN_THREAD();
  auto sup = superview();
  if (!sup) return;
  const std::shared_ptr<View> keep = shared_from_this();  // the superview holds it until now
  // Read before unlinking, and kept to decide whether the matching "did" notification is due at
  // the end.
  Window* oldWindow = windowPtr();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWillMoveToWindow(nullptr);
  // A hook may have moved the view already.
  if (superview() != sup) return;
  detachFromSuperview();
  // Stopped after the unlinking, and before didMoveToSuperview() so that the hook runs with the
  // stop already requested.
  ViewAnimations::stopSubtree(*this);
  didMoveToSuperview();
  if (oldWindow) notifyDidMoveToWindow();
}

void View::removeAllSubviews() {
  KUV_ASSERT_MAIN_THREAD();
  // Removal hooks may change the list: work on a copy.
  const auto children = subviews_;
  for (const auto& child : children) child->removeFromSuperview();
}

// ---- Autoresizing and layout -------------------------------------------------------------------

void View::resizeSubviews(Size oldSize) {
  const auto children = subviews_;
  for (const auto& child : children) {
    // Children without flexible parts keep their frame. For the rest each axis is worked out
    // alone: a superview going from 320 to 480 wide turns a child at x 10, width 300, with
    // flexible width, into width 460, and its right margin stays 10.
    const unsigned m = child->autoresizingMask_;
    if (m == AutoresizingNone) continue;
    const Rect f = child->frame();
    auto [x, w] = resizeAxis(f.x(), f.width(), oldSize.width, bounds_.width(), m & AutoresizingFlexibleLeftMargin,
                             m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin);
    auto [y, h] = resizeAxis(f.y(), f.height(), oldSize.height, bounds_.height(), m & AutoresizingFlexibleTopMargin,
                             m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin);
    // setFrame leads to setBounds, which resizes the child's own subviews in turn, so the change
    // travels down the tree. A child with a transform keeps its size and is just moved.
    child->setFrame({x, y, w, h});
  }
}

void View::layoutIfNeeded() {
  KUV_ASSERT_MAIN_THREAD();
  if (needsLayout_) {
    // Cleared before the hook runs, so a setNeedsLayout() made inside layoutSubviews() stays set
    // for the next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Copied after this view's layout, so subviews added there are included. Children are visited
  // even when this view needed nothing, as one deeper down may.
  const auto children = subviews_;
  for (const auto& child : children) child->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
  KUV_ASSERT_MAIN_THREAD();
  const Size s = sizeThatFits(bounds_.size);
  Rect f = frame();
  // Replacing the size in the frame keeps the top-left corner in place: (10, 10, 40, 20) fitted to
  // 60 by 20 moves the centre from (30, 20) to (40, 20).
  f.size = s;
  setFrame(f);
}

// ---- Drawing -----------------------------------------------------------------------------------

void View::draw(GraphicsContext&, const Rect&) {}

void View::setNeedsDisplay() {
  KUV_ASSERT_MAIN_THREAD();
  setNeedsDisplayInRect(bounds_);
}

void View::setNeedsDisplayInRect(const Rect& rect) {
  KUV_ASSERT_MAIN_THREAD();
  // One rect stands for all changes, so it can cover more than was marked: (0, 0, 10, 10) and (90,
  // 90, 10, 10) become (0, 0, 100, 100).
  dirty_ = dirty_ ? dirty_->united(rect) : rect;
}

// ---- Animations --------------------------------------------------------------------------------

void View::addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key) {
  KUV_ASSERT_MAIN_THREAD();
  if (!animation) return;
  animations_->add(*this, std::move(animation), key, /*logIt=*/true);
}

void View::removeAnimation(const std::string& key) {
  KUV_ASSERT_MAIN_THREAD();
  animations_->remove(key);
}

void View::removeAllAnimations() {
  KUV_ASSERT_MAIN_THREAD();
  // Affects this view alone; animations on its subviews run on.
  animations_->stopAll(false);
}

std::vector<std::string> View::animationKeys() const { return animations_->keys(); }

std::shared_ptr<LayerAnimation> View::animationForKey(const std::string& key) const { return animations_->find(key); }

bool View::hasAnimations() const { return !animations_->empty(); }

void View::recordAnimatableChange(std::string_view keyPath, const AnimatableValue& newValue) {
  if (!isInsideAnimationBlock()) return;
  // Starts from what is on screen and not from the model: if alpha is fading from 0 to 1 and shows
  // 0.4, setting it to 0 animates from 0.4. A key that modelValue does not know yields nothing
  // here and is not animated.
  auto from = presentedValue(keyPath);
  if (!from) return;
  ViewAnimations::recordBlockChange(*this, std::string(keyPath), *from, newValue);
}

std::optional<AnimatableValue> View::modelValue(std::string_view key) const {
  if (key == keypath::kPosition) return center_;
  if (key == keypath::kBounds) return bounds_;
  if (key == keypath::kOpacity) return alpha_;
  if (key == keypath::kTransform) return transform_;
  // Scale and rotation are read out of the transform; setModelValue has no branch for them and
  // returns false.
  if (key == keypath::kTransformScale) return transform_.xScale();
  if (key == keypath::kTransformRotation) return transform_.rotationAngle();
  if (key == keypath::kBackgroundColor) return backgroundColor_.value_or(Color::clear());
  if (key == keypath::kContents) return contents_;
  return std::nullopt;
}

// Goes through the public setters, so clamping, repainting and recording in an animation block
// apply here too. Both the key and the kind of value must match: a double given for the position
// changes nothing.
bool View::setModelValue(std::string_view key, const AnimatableValue& v) {
  if (key == keypath::kPosition && std::holds_alternative<Point>(v)) return setCenter(std::get<Point>(v)), true;
  if (key == keypath::kBounds && std::holds_alternative<Rect>(v)) return setBounds(std::get<Rect>(v)), true;
  if (key == keypath::kOpacity && std::holds_alternative<double>(v)) return setAlpha(std::get<double>(v)), true;
  if (key == keypath::kTransform && std::holds_alternative<AffineTransform>(v)) {
    return setTransform(std::get<AffineTransform>(v)), true;
  }
  if (key == keypath::kBackgroundColor && std::holds_alternative<Color>(v)) {
    return setBackgroundColor(std::get<Color>(v)), true;
  }
  if (key == keypath::kContents && std::holds_alternative<ImageRef>(v)) return setContents(std::get<ImageRef>(v)), true;
  return false;
}

View::Presentation View::presentation() const {
  Presentation p{center_, bounds_, alpha_, transform_, backgroundColor_, contents_};
  if (animations_->empty()) return p;
  const auto values = animations_->presentedValues(*this);
  for (const auto& [key, value] : values) {
    // Later entries overwrite earlier ones for the same key, so the last one in the list decides.
    if (key == keypath::kPosition && std::holds_alternative<Point>(value))
      p.center = std::get<Point>(value);
    else if (key == keypath::kBounds && std::holds_alternative<Rect>(value))
      p.bounds = std::get<Rect>(value);
    else if (key == keypath::kOpacity && std::holds_alternative<double>(value))
      p.alpha = std::clamp(std::get<double>(value), 0.0, 1.0);
    else if (key == keypath::kTransform && std::holds_alternative<AffineTransform>(value))
      p.transform = std::get<AffineTransform>(value);
    else if (key == keypath::kBackgroundColor && std::holds_alternative<Color>(value))
      p.backgroundColor = std::get<Color>(value);
    else if (key == keypath::kContents && std::holds_alternative<ImageRef>(value))
      p.contents = std::get<ImageRef>(value);
  }
  // Scale and rotation sub-keys replace that part of the (presented) transform, about the centre.
  for (const auto& [key, value] : values) {
    // Needs its own pass: in a single loop, a whole-transform entry listed after a scale entry
    // would wipe out the scale.
    if (!std::holds_alternative<double>(value)) continue;
    const double v = std::get<double>(value);
    if (key == keypath::kTransformScale) {
      const double angle = p.transform.rotationAngle();
      // Sets both axes to `v` and keeps the angle: a transform of scale 2 turned by 90 degrees,
      // with the scale animated to 1.5, shows 1.5 at 90 degrees.
      p.transform = AffineTransform::scale(v, v).concat(AffineTransform::rotation(angle));
    } else if (key == keypath::kTransformRotation) {
      const double sx = p.transform.xScale(), sy = p.transform.yScale();
      p.transform = AffineTransform::scale(sx, sy).concat(AffineTransform::rotation(v));
    }
  }
  return p;
}

// Each of these readers builds the whole snapshot again; code that needs several values is better
// served by one presentation() call.
Point View::presentedCenter() const { return presentation().center; }
Rect View::presentedBounds() const { return presentation().bounds; }
Rect View::presentedFrame() const { return presentation().frame(); }
double View::presentedAlpha() const { return presentation().alpha; }
AffineTransform View::presentedTransform() const { return presentation().transform; }
std::optional<Color> View::presentedBackgroundColor() const { return presentation().backgroundColor; }
ImageRef View::presentedContents() const { return presentation().contents; }

std::optional<AnimatableValue> View::presentedValue(std::string_view keyPath) const {
  auto model = modelValue(keyPath);
  // The model decides which keys exist, so a subclass must report its own keys from modelValue
  // before their animations can be read here.
  if (!model || animations_->empty()) return model;
  const Presentation p = presentation();
  if (keyPath == keypath::kPosition) return p.center;
  if (keyPath == keypath::kBounds) return p.bounds;
  if (keyPath == keypath::kOpacity) return p.alpha;
  if (keyPath == keypath::kTransform) return p.transform;
  if (keyPath == keypath::kTransformScale) return p.transform.xScale();
  if (keyPath == keypath::kTransformRotation) return p.transform.rotationAngle();
  if (keyPath == keypath::kBackgroundColor) return p.backgroundColor.value_or(Color::clear());
  if (keyPath == keypath::kContents) return p.contents;
  // A subclass's own key: the last animation of it wins.
  const auto values = animations_->presentedValues(*this);
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (it->first == keyPath) return it->second;
  }
  return model;
}

}  // namespace platform::ui
