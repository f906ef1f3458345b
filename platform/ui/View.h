#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Responder.h"

namespace platform::ui {

class GestureRecognizer;
class LayerAnimation;
class ViewController;
class Window;
struct ViewAnimations;

// How a view moves and resizes when its superview's bounds change size (bit values as the
// layout files write them; 63 is "everything flexible").
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1u << 0,
  AutoresizingFlexibleWidth = 1u << 1,
  AutoresizingFlexibleRightMargin = 1u << 2,
  AutoresizingFlexibleTopMargin = 1u << 3,
  AutoresizingFlexibleHeight = 1u << 4,
  AutoresizingFlexibleBottomMargin = 1u << 5,
  AutoresizingFlexibleAll = 63u,
};

// A rectangle of the screen in a tree of views.
//
// Ownership: a view owns its subviews (shared_ptr down) and knows its superview weakly, so a
// tree lives as long as its root is held (a window, a controller, a test). Any handle a caller
// keeps may outlive the tree: every operation on a detached view is valid and does nothing
// surprising; nothing here dereferences a view that is gone.
//
// Geometry: `center` is in the superview's coordinates, `bounds` in the view's own; `frame` is
// derived from both and the transform (which applies about the centre). Setting any of them
// keeps the others consistent; with a non-identity transform `frame` reads as the bounding box
// and setting it is undefined (as on the device: set bounds and center instead).
//
// Animations: setters change the model value at once. Inside an animation block (Animation.h)
// they also add an animation from the value presented until now to the new value; the
// `presented…()` readers give what is on screen at the run loop's current time, and that is what
// gets drawn.
//
// Threads: main thread only, like everything in the kit.
class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The kind's name as the phone's toolkit would report it ("UIView", "UIButton", …); screens
  // override it with their own class name. Callers compare these as text.
  virtual std::string className() const { return "UIView"; }

  // ---- Geometry ----------------------------------------------------------------------------
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);

  // Points between this view's coordinates and `other`'s (the window's when `other` is null),
  // through every transform on the way. Views in different trees convert as if each root sat
  // at the origin of the same plane.
  Point convertPointTo(Point p, const View* other) const;
  Point convertPointFrom(Point p, const View* other) const;
  Rect convertRectTo(const Rect& r, const View* other) const;
  Rect convertRectFrom(const Rect& r, const View* other) const;
  // The map from this view's coordinates to its root's (model values).
  AffineTransform transformToRoot() const;

  // Whether a point in this view's coordinates is inside it (its bounds, by default).
  virtual bool pointInside(Point p) const;

  // ---- Touches (Touch.h, TouchInput.h, GestureRecognizer.h) --------------------------------
  // The deepest view under `p` (this view's coordinates) that takes touches: null when this
  // view is hidden, has interaction off, an alpha below 0.01, or `p` is not inside it;
  // subviews are asked front to back. Model values, not presented ones.
  virtual std::shared_ptr<View> hitTest(Point p);
  // The controller whose view this is, else the superview.
  Responder* nextResponder() const override;
  // Attaches `recognizer` (taking it from another view first); touches on this view and its
  // subviews reach it.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // The controller whose view this is (set by ViewController; null for other views).
  std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
  void setViewController(std::weak_ptr<ViewController> controller) { controller_ = std::move(controller); }

  // ---- Appearance --------------------------------------------------------------------------
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);  // clamped to 0…1
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  // Nothing (clear) by default.
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

  // ---- Layer values (corners, border, shadow, contents) ------------------------------------
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color color);
  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(Color color);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);
  // The shadow's shape in the view's coordinates; the bounds (rounded by the corner radius)
  // when none is set.
  const std::optional<Path>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<Path> path);
  // A picture that fills the bounds under the subviews, placed by the content mode.
  ImageRef contents() const { return contents_; }
  void setContents(ImageRef image);

  // ---- Tags --------------------------------------------------------------------------------
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // This view when it has the tag, else the first match in depth-first order of subviews.
  std::shared_ptr<View> viewWithTag(int tag);

  // ---- The tree ----------------------------------------------------------------------------
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // In drawing order: the last is on top.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The window this view is in, or null.
  std::shared_ptr<Window> window() const;

  // Adds `view` on top, first taking it from its current superview. A null view, the view
  // itself or one of its ancestors are ignored (the tree stays a tree).
  void addSubview(const std::shared_ptr<View>& view);
  // At `index` among the subviews (clamped to the end).
  void insertSubviewAt(const std::shared_ptr<View>& view, std::size_t index);
  // Directly below / above `sibling` when that is a subview, else on top.
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  // No effect unless `view` is a subview.
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(std::size_t index1, std::size_t index2);
  // Takes the view out of its superview; its animations (and those of its subtree) stop, and
  // their completions run with finished = false on a later turn of the run loop.
  void removeFromSuperview();
  void removeAllSubviews();
  // Whether `view` is this view or one of its ancestors.
  bool isDescendantOf(const View* view) const;
  std::optional<std::size_t> indexOfSubview(const View* view) const;

  // ---- Autoresizing and layout -------------------------------------------------------------
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
  // Layout hook: called by layoutIfNeeded() when a layout was asked for (a size change asks).
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view when needed, then its subviews, depth first.
  void layoutIfNeeded();
  // The size the view would like within `size` (its current size by default).
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();

  // ---- Drawing -----------------------------------------------------------------------------
  // Draw hook: the view's own content in its bounds' coordinates, above its background and
  // below its subviews. `dirty` is the part that needs drawing.
  virtual void draw(GraphicsContext& context, const Rect& dirty);
  // Marks the view's area as changed, so the next drawing pass repaints it.
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& rect);
  // The changed area in this view's coordinates since the last drawing pass (not its subviews).
  const std::optional<Rect>& dirtyRect() const { return dirty_; }
  void clearDirty() { dirty_.reset(); }

  // ---- Layer animations (Animation.h) ------------------------------------------------------
  // Adds `animation` under `key` from now; an animation already under that key is removed
  // first (its stop callback gets finished = false). An empty key adds it without one.
  void addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;
  std::shared_ptr<LayerAnimation> animationForKey(const std::string& key) const;
  bool hasAnimations() const;

  // ---- Presented values (model values with the running animations applied, now) -----------
  struct Presentation {
    Point center;
    Rect bounds;
    double alpha = 1;
    AffineTransform transform;
    std::optional<Color> backgroundColor;
    ImageRef contents;
    Rect frame() const;
  };
  // All of them at once (what drawing reads).
  Presentation presentation() const;
  Point presentedCenter() const;
  Rect presentedBounds() const;
  Rect presentedFrame() const;
  double presentedAlpha() const;
  AffineTransform presentedTransform() const;
  std::optional<Color> presentedBackgroundColor() const;
  ImageRef presentedContents() const;
  // Any key path of AnimatableValue.h; nothing for a key the view does not know.
  std::optional<AnimatableValue> presentedValue(std::string_view keyPath) const;

  // The model value of a key path. Views with more animatable values (a scroll view's content
  // inset) override both this and setModelValue, chaining to the base for the rest.
  virtual std::optional<AnimatableValue> modelValue(std::string_view keyPath) const;
  // Sets a model value by key path (as the matching setter does); false for an unknown key or a
  // value of the wrong kind.
  virtual bool setModelValue(std::string_view keyPath, const AnimatableValue& value);

 protected:
  // Tree notifications for subclasses (controllers and touch handling hook in here).
  virtual void willMoveToSuperview(View* /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* /*newWindow*/) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* /*subview*/) {}
  virtual void willRemoveSubview(View* /*subview*/) {}
  // Called after `hidden` changed.
  virtual void hiddenDidChange() {}

  // For setters of animatable values in subclasses: inside an animation block, animates
  // `keyPath` from the value presented until now to the new model value (call it before
  // storing the new value).
  void recordAnimatableChange(std::string_view keyPath, const AnimatableValue& newValue);

 private:
  friend struct ViewAnimations;
  friend class Window;

  void insertSubviewImpl(const std::shared_ptr<View>& view, std::size_t index);
  void detachFromSuperview();
  void resizeSubviews(Size oldSize);
  void notifyWillMoveToWindow(Window* window);
  void notifyDidMoveToWindow();
  // Tell the controller of this view (ViewController.cpp) that its view changes window.
  void controllerWillMoveToWindow(Window* window);
  void controllerDidMoveToWindow();
  Window* windowPtr() const;
  AffineTransform transformToSuperview() const;  // model values

  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool opaque_ = true;
  std::optional<Color> backgroundColor_;
  bool clipsToBounds_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  Color shadowColor_ = Color::black();
  double shadowOpacity_ = 0;
  double shadowRadius_ = 3;
  Size shadowOffset_{0, -3};
  std::optional<Path> shadowPath_;
  ImageRef contents_;
  int tag_ = 0;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  std::optional<Rect> dirty_;
  std::unique_ptr<ViewAnimations> animations_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::weak_ptr<ViewController> controller_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace platform::ui
