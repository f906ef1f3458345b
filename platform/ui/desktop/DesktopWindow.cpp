#include "platform/ui/desktop/DesktopWindow.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/WindowVisibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/BackCommand.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/GlibLoop.h"
#include "platform/ui/desktop/WebKitWebEngine.h"

namespace platform::ui::desktop {

namespace {

// While something animates the window asks to be woken this often.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
// One notch of a mouse wheel moves a list this far (points).
constexpr double kWheelStep = 40;
// The smallest the window may become (pixels): a quarter of a small phone's screen.
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 284;

// The part of `view` (in its window's coordinates) that ancestors clipping to bounds and solid
// views in front leave visible; nothing when the view or an ancestor is hidden or transparent.
struct Placement {
  Rect frame;
  Rect visible;
  // Narrower views in front that lie over the visible part: the page is cut away under them.
  std::vector<Rect> holes;
};

// The window rectangles of the views under `view` (itself included) that paint a background:
// what would cover a web view lying behind them.
void collectSolid(const View& view, const Window& window, std::vector<Rect>& out) {
  if (view.isHidden() || view.alpha() < 0.01) return;
  if (auto c = view.backgroundColor(); c && c->a > 0) out.push_back(view.convertRectTo(view.bounds(), &window));
  for (const auto& sub : view.subviews()) collectSolid(*sub, window, out);
}

// A web view's widget lies over the window's drawing, so views in front of the web view would
// vanish under the page. Those that span the page's whole width and reach its top or bottom (a
// docked panel, a bar sliding up over a board) shorten the part of the page shown instead; the
// others (a button, a badge over a board) become holes in the page's widget, through which the
// window's drawing shows. `holes` gets those.
Rect uncoveredPart(const View& view, const Window& window, Rect visible, std::vector<Rect>& holes) {
  std::vector<Rect> cover;
  for (const View* v = &view; v;) {
    auto parent = v->superview();
    if (!parent) break;
    bool inFront = false;
    for (const auto& sibling : parent->subviews()) {
      if (inFront) collectSolid(*sibling, window, cover);
      if (sibling.get() == v) inFront = true;
    }
    v = parent.get();
  }
  for (bool cut = true; cut && !visible.isEmpty();) {
    cut = false;
    for (const Rect& r : cover) {
      const Rect overlap = r.intersection(visible);
      if (overlap.isEmpty() || overlap.width() < visible.width()) continue;
      if (overlap.maxY() >= visible.maxY()) {
        visible = Rect{visible.x(), visible.y(), visible.width(), overlap.y() - visible.y()};
      } else if (overlap.y() <= visible.y()) {
        visible = Rect{visible.x(), overlap.maxY(), visible.width(), visible.maxY() - overlap.maxY()};
      } else {
        continue;
      }
      cut = true;
    }
  }
  for (const Rect& r : cover) {
    if (const Rect overlap = r.intersection(visible); !overlap.isEmpty()) holes.push_back(overlap);
  }
  return visible;
}

std::optional<Placement> placementInWindow(View& view, const Window& window) {
  Rect frame = view.convertRectTo(view.bounds(), &window);
  Rect visible = frame;
  for (const View* v = &view; v;) {
    if (v->isHidden() || v->alpha() < 0.01) return std::nullopt;
    auto parent = v->superview();
    if (!parent) break;
    if (parent->clipsToBounds()) visible = visible.intersection(parent->convertRectTo(parent->bounds(), &window));
    v = parent.get();
  }
  std::vector<Rect> holes;
  visible = uncoveredPart(view, window, visible, holes);
  if (visible.isEmpty() || visible.height() <= 0) return std::nullopt;
  return Placement{frame, visible, std::move(holes)};
}

void collectWebViews(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<WebView>>& out) {
  if (auto web = std::dynamic_pointer_cast<WebView>(view)) out.push_back(web);
  const auto subviews = view->subviews();  // a copy: nothing may change it here, but stay safe
  for (const auto& sub : subviews) collectWebViews(sub, out);
}

// The first opaque background colour among the view's ancestors (white when none).
Color colourBehind(const View& view) {
  for (auto v = view.superview(); v; v = v->superview()) {
    if (auto c = v->backgroundColor(); c && c->a >= 1) return *c;
  }
  return Color::white();
}

int px(double points, double scale) { return int(std::lround(points * scale)); }

}  // namespace

struct DesktopWindow::State {
  Options options;
  GtkWidget* window = nullptr;  // the toplevel; destroyed with the state
  // A layout asks for no room of its own, so the window can shrink below the canvas it holds;
  // it also holds the web views' boxes over the canvas.
  GtkWidget* surface = nullptr;
  GtkWidget* canvas = nullptr;
  // The screen is drawn at `options.scale × fit` pixels per point, centred in the window with
  // `origin` (pixels) of black on either side: a resized window keeps the screen's aspect.
  double fit = 1;
  Point origin;
  int allocatedWidth = 0;
  int allocatedHeight = 0;
  // The toplevel was destroyed from outside (not by this object): nothing of it may be touched.
  bool destroyed = false;
  std::weak_ptr<Window> shown;  // the key window: touches go to it
  // Every visible window, back to front, each with its own painter: an alert's window lies over
  // the screen it belongs to and lets it show through.
  struct Layer {
    std::weak_ptr<Window> window;
    std::unique_ptr<ViewPainter> painter;
  };
  std::vector<Layer> layers;
  int frames = 0;
  TouchInput::TouchId touch = -1;
  // The input method of the window's keyboard (owned; released with the state).
  GtkIMContext* im = nullptr;
  // A minimised window is the application in the background.
  WindowVisibility visibility;

  // One web view's widget in a clipping box of its own.
  struct Placed {
    std::weak_ptr<WebKitWebEngine> engine;
    GtkWidget* box = nullptr;
    Rect visible;
    Rect frame;
    std::vector<Rect> holes;
    double zoom = 0;
    bool opaque = true;
    std::optional<Color> background;
  };
  std::map<const WebKitWebEngine*, Placed> placed;

  [[nodiscard]] double scale() const { return options.scale * fit; }

  std::optional<std::chrono::steady_clock::time_point> update() {
    if (destroyed) return std::nullopt;
    auto key = Application::shared().keyWindow();
    shown = key;
    std::vector<std::shared_ptr<Window>> visible;
    for (auto& w : Application::shared().windows()) {
      if (!w->isHidden()) visible.push_back(std::move(w));
    }
    if (key && std::find(visible.begin(), visible.end(), key) == visible.end()) visible.push_back(key);
    syncLayers(visible);
    bool animating = false;
    for (auto& layer : layers) {
      auto window = layer.window.lock();
      if (!window || !layer.painter->repaint()) continue;
      const Rect& r = *layer.painter->lastRepaint();
      const Point at = window->frame().origin;
      gtk_widget_queue_draw_area(canvas, int(std::floor(origin.x + (at.x + r.x()) * scale())),
                                 int(std::floor(origin.y + (at.y + r.y()) * scale())),
                                 int(std::ceil(r.width() * scale())) + 1, int(std::ceil(r.height() * scale())) + 1);
      animating = animating || layer.painter->animating();
    }
    placeWebViews(key);
    if (animating) return std::chrono::steady_clock::now() + kFrameInterval;
    return std::nullopt;
  }

  // Keeps one painter per visible window, in their order; a change of the set redraws all.
  void syncLayers(const std::vector<std::shared_ptr<Window>>& visible) {
    const bool same = visible.size() == layers.size() &&
                      std::equal(visible.begin(), visible.end(), layers.begin(),
                                 [](const auto& w, const Layer& l) { return l.window.lock() == w; });
    if (same) return;
    std::vector<Layer> next;
    for (const auto& w : visible) {
      auto old = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.window.lock() == w; });
      next.push_back(old != layers.end() ? std::move(*old) : Layer{w, std::make_unique<ViewPainter>(w, scale())});
    }
    layers = std::move(next);
    gtk_widget_queue_draw(canvas);
  }

  void placeWebViews(const std::shared_ptr<Window>& key) {
    std::vector<std::shared_ptr<WebView>> views;
    if (key) collectWebViews(key, views);
    std::map<const WebKitWebEngine*, bool> seen;
    for (const auto& view : views) {
      auto* engine = dynamic_cast<WebKitWebEngine*>(&view->engine());
      if (!engine) continue;
      const auto where = placementInWindow(*view, *key);
      if (!where) continue;
      seen[engine] = true;
      place(*engine, *view, *where);
    }
    for (auto it = placed.begin(); it != placed.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      unplace(it->second);
      it = placed.erase(it);
    }
  }

  void place(WebKitWebEngine& engine, const WebView& view, const Placement& where) {
    auto [it, added] = placed.try_emplace(&engine);
    Placed& p = it->second;
    if (added || p.engine.expired()) {
      p.engine = std::static_pointer_cast<WebKitWebEngine>(engine.shared_from_this());
      // A layout has a window of its own and asks for no more room than it is given, so it clips
      // the page to the visible part of the view.
      p.box = gtk_layout_new(nullptr, nullptr);
      gtk_layout_put(GTK_LAYOUT(surface), p.box, 0, 0);
      gtk_layout_put(GTK_LAYOUT(p.box), engine.widget(), 0, 0);
      gtk_widget_show_all(p.box);
      p.visible = Rect{};
      p.frame = Rect{};
      p.opaque = !view.isOpaque();  // forces the first appearance
    }
    if (p.zoom != scale()) {
      p.zoom = scale();
      engine.setZoom(p.zoom);
      p.visible = Rect{};  // placed again at the new scale
    }
    if (where.visible != p.visible || where.frame != p.frame) {
      p.visible = where.visible;
      p.frame = where.frame;
      gtk_layout_move(GTK_LAYOUT(surface), p.box, int(origin.x) + px(where.visible.x(), scale()),
                      int(origin.y) + px(where.visible.y(), scale()));
      gtk_widget_set_size_request(p.box, px(where.visible.width(), scale()), px(where.visible.height(), scale()));
      gtk_layout_move(GTK_LAYOUT(p.box), engine.widget(), px(where.frame.x() - where.visible.x(), scale()),
                      px(where.frame.y() - where.visible.y(), scale()));
      gtk_widget_set_size_request(engine.widget(), px(where.frame.width(), scale()), px(where.frame.height(), scale()));
      p.holes.clear();
      p.holes.push_back(Rect{});  // shaped again below
    }
    if (where.holes != p.holes) {
      p.holes = where.holes;
      cutHoles(p, where);
    }
    // GTK3 does not blend a child window with what lies under it (a transparent page shows
    // black), so a page that is not opaque gets the colour behind it as its base instead.
    const std::optional<Color> background = view.isOpaque() ? view.backgroundColor() : colourBehind(view);
    if (view.isOpaque() != p.opaque || background != p.background) {
      p.opaque = view.isOpaque();
      p.background = background;
      engine.setAppearance(true, background);
    }
  }

  // The box's shape: its whole area but the holes (in the box's own pixels); no holes, no shape.
  void cutHoles(const Placed& p, const Placement& where) const {
    if (where.holes.empty()) {
      gtk_widget_shape_combine_region(p.box, nullptr);
      return;
    }
    const cairo_rectangle_int_t whole{0, 0, px(where.visible.width(), scale()), px(where.visible.height(), scale())};
    cairo_region_t* shape = cairo_region_create_rectangle(&whole);
    for (const Rect& hole : where.holes) {
      const int x = px(hole.x() - where.visible.x(), scale());
      const int y = px(hole.y() - where.visible.y(), scale());
      const cairo_rectangle_int_t cut{x, y, px(hole.maxX() - where.visible.x(), scale()) - x,
                                      px(hole.maxY() - where.visible.y(), scale()) - y};
      cairo_region_subtract_rectangle(shape, &cut);
    }
    // GDK does not cut a page's drawing out of a window it only emulates: the box becomes a
    // window of the display server's, whose shape the server applies.
    if (GdkWindow* own = gtk_widget_get_window(p.box)) gdk_window_ensure_native(own);
    gtk_widget_shape_combine_region(p.box, shape);
    cairo_region_destroy(shape);
  }

  static void unplace(Placed& p) {
    if (auto engine = p.engine.lock()) {
      GtkWidget* widget = engine->widget();
      if (gtk_widget_get_parent(widget) == p.box) gtk_container_remove(GTK_CONTAINER(p.box), widget);
    }
    gtk_widget_destroy(p.box);
  }

  // ---- GTK signal handlers: they post to the run loop and never run kit code inline --------

  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* state = static_cast<State*>(data);
    ++state->frames;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_translate(cr, state->origin.x, state->origin.y);
    for (const auto& layer : state->layers) {
      auto window = layer.window.lock();
      if (!window || !layer.painter->surface()) continue;
      const Point at = window->frame().origin;
      cairo_set_source_surface(cr, layer.painter->surface(), at.x * state->scale(), at.y * state->scale());
      cairo_paint(cr);
    }
    return TRUE;
  }

  // Runs `fn(state)` on the run loop while the window lives.
  static void post(State* state, void (*fn)(State&, Point), Point at) {
    std::weak_ptr<State> weak = state->self;
    platform::RunLoop::main().postAsync([weak, fn, at] {
      if (auto s = weak.lock()) fn(*s, at);
    });
  }

  [[nodiscard]] Point toPoints(double x, double y) const {
    return Point{(x - origin.x) / scale(), (y - origin.y) / scale()};
  }

  // The window was resized: the screen is fitted into it. The painters are made again at the
  // new scale on the run loop (they are kit code), and everything is drawn again.
  static void onSurfaceAllocated(GtkWidget*, GdkRectangle* area, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (area->width == state->allocatedWidth && area->height == state->allocatedHeight) return;
    state->allocatedWidth = area->width;
    state->allocatedHeight = area->height;
    // The layout has already placed the canvas at its old size: give it the new one now too.
    gtk_widget_set_size_request(state->canvas, area->width, area->height);
    GtkAllocation whole{0, 0, area->width, area->height};
    gtk_widget_size_allocate(state->canvas, &whole);
    const Rect screen = Screen::main().bounds();
    const double w = screen.width() * state->options.scale;
    const double h = screen.height() * state->options.scale;
    if (w <= 0 || h <= 0 || area->width < 1 || area->height < 1) return;
    const double fit = std::min(area->width / w, area->height / h);
    const Point origin{std::floor((area->width - w * fit) / 2), std::floor((area->height - h * fit) / 2)};
    std::weak_ptr<State> weak = state->self;
    platform::RunLoop::main().postAsync([weak, fit, origin] {
      auto s = weak.lock();
      if (!s || s->destroyed) return;
      s->fit = fit;
      s->origin = origin;
      s->layers.clear();
      s->update();
      gtk_widget_queue_draw(s->canvas);
    });
  }

  // A wheel turn scrolls the innermost list under the pointer that can move that way.
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* state = static_cast<State*>(data);
    Point delta;
    switch (event->direction) {
      case GDK_SCROLL_UP:
        delta.y = -kWheelStep;
        break;
      case GDK_SCROLL_DOWN:
        delta.y = kWheelStep;
        break;
      case GDK_SCROLL_LEFT:
        delta.x = -kWheelStep;
        break;
      case GDK_SCROLL_RIGHT:
        delta.x = kWheelStep;
        break;
      case GDK_SCROLL_SMOOTH:
        delta = Point{event->delta_x * kWheelStep, event->delta_y * kWheelStep};
        break;
    }
    if (delta.x == 0 && delta.y == 0) return TRUE;
    const Point at = state->toPoints(event->x, event->y);
    std::weak_ptr<State> weak = state->self;
    platform::RunLoop::main().postAsync([weak, at, delta] {
      auto s = weak.lock();
      if (!s) return;
      auto window = s->shown.lock();
      if (!window) return;
      for (auto view = window->hitTest(at); view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(view);
        if (scroll && scroll->scrollByWheel(delta)) return;
      }
    });
    return TRUE;
  }

  // The mouse's back button (X11's button 8).
  static constexpr guint kBackButton = 8;

  static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->type != GDK_BUTTON_PRESS) return FALSE;  // GTK's double-click events repeat a press
    if (event->button == kBackButton) {
      goBackLater();
      return TRUE;
    }
    if (event->button != 1) return FALSE;
    auto* state = static_cast<State*>(data);
    std::weak_ptr<State> weak = state->self;
    const Point at = state->toPoints(event->x, event->y);
    const unsigned modifiers = (event->state & GDK_SHIFT_MASK) != 0 ? kTouchModifierShift : 0U;
    platform::RunLoop::main().postAsync([weak, at, modifiers] {
      auto s = weak.lock();
      if (!s) return;
      if (s->touch >= 0) TouchInput::shared().touchCancel(s->touch);
      s->touch = TouchInput::shared().touchDown(at, s->shown.lock(), modifiers);
    });
    return TRUE;
  }

  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    if (!(event->state & GDK_BUTTON1_MASK)) return FALSE;
    auto* state = static_cast<State*>(data);
    post(
        state,
        [](State& s, Point at) {
          if (s.touch >= 0) TouchInput::shared().touchMove(s.touch, at);
        },
        state->toPoints(event->x, event->y));
    return TRUE;
  }

  static gboolean onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button != 1) return FALSE;
    auto* state = static_cast<State*>(data);
    post(
        state,
        [](State& s, Point at) {
          if (s.touch < 0) return;
          TouchInput::shared().touchUp(s.touch, at);
          s.touch = -1;
        },
        state->toPoints(event->x, event->y));
    return TRUE;
  }

  // Typed text goes through the window's input method first (Chinese is composed there and
  // arrives whole by "commit"); the keys it leaves are handled here: the editing keys, the
  // clipboard's, back, quit, and a printable key when no input method took it.
  enum class Key { Text, Backspace, Return, Delete, Left, Right, Home, End, SelectAll, Copy, Cut, Paste };

  static void deliver(Key key, std::string text = {}, bool shift = false) {
    platform::RunLoop::main().postAsync([key, text = std::move(text), shift] {
      auto* input = dynamic_cast<KeyInput*>(Responder::currentFirstResponder());
      if (!input) return;
      switch (key) {
        case Key::Text:
          input->insertText(text);
          break;
        case Key::Backspace:
          input->deleteBackward();
          break;
        case Key::Return:
          input->returnKey();
          break;
        case Key::Delete:
          input->deleteForward();
          break;
        case Key::Left:
          input->moveCaret(CaretMove::kLeft, shift);
          break;
        case Key::Right:
          input->moveCaret(CaretMove::kRight, shift);
          break;
        case Key::Home:
          input->moveCaret(CaretMove::kLineStart, shift);
          break;
        case Key::End:
          input->moveCaret(CaretMove::kLineEnd, shift);
          break;
        case Key::SelectAll:
          input->selectAll();
          break;
        case Key::Copy:
          if (auto copied = input->copySelection()) setClipboardText(*copied);
          break;
        case Key::Cut:
          if (auto cut = input->cutSelection()) setClipboardText(*cut);
          break;
        case Key::Paste:
          input->paste(text);
          break;
      }
    });
  }

  static void setClipboardText(const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), gint(text.size()));
  }

  // The clipboard's text comes later (another program may own it) and is pasted then.
  static void onClipboardText(GtkClipboard*, const gchar* text, gpointer) {
    if (text && *text) deliver(Key::Paste, text);
  }

  static void goBackLater() {
    platform::RunLoop::main().postAsync([] { goBack(); });
  }

  // Closing the window and Ctrl+Q end the run the same way.
  static void closeRequested() { platform::RunLoop::main().stop(); }

  // Ctrl with a letter: quit, and the editing commands.
  static bool onControlKey(guint keyval) {
    switch (gdk_keyval_to_lower(keyval)) {
      case GDK_KEY_q:
        closeRequested();
        return true;
      case GDK_KEY_a:
        deliver(Key::SelectAll);
        return true;
      case GDK_KEY_c:
        deliver(Key::Copy);
        return true;
      case GDK_KEY_x:
        deliver(Key::Cut);
        return true;
      case GDK_KEY_v:
        gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &State::onClipboardText, nullptr);
        return true;
      default:
        return false;
    }
  }

  static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (state->im && gtk_im_context_filter_keypress(state->im, event)) return TRUE;
    const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
    if ((event->state & GDK_CONTROL_MASK) != 0 && (event->state & GDK_MOD1_MASK) == 0 && onControlKey(event->keyval)) {
      return TRUE;
    }
    switch (event->keyval) {
      case GDK_KEY_Escape:
        goBackLater();
        return TRUE;
      case GDK_KEY_BackSpace:
        deliver(Key::Backspace);
        return TRUE;
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        deliver(Key::Return);
        return TRUE;
      case GDK_KEY_Delete:
      case GDK_KEY_KP_Delete:
        deliver(Key::Delete);
        return TRUE;
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        deliver(Key::Left, {}, shift);
        return TRUE;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        deliver(Key::Right, {}, shift);
        return TRUE;
      case GDK_KEY_Home:
      case GDK_KEY_KP_Home:
        deliver(Key::Home, {}, shift);
        return TRUE;
      case GDK_KEY_End:
      case GDK_KEY_KP_End:
        deliver(Key::End, {}, shift);
        return TRUE;
      default:
        break;
    }
    const gunichar c = gdk_keyval_to_unicode(event->keyval);
    if (c == 0 || g_unichar_iscntrl(c) || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
    char utf8[8] = {};
    deliver(Key::Text, std::string(utf8, std::size_t(g_unichar_to_utf8(c, utf8))));
    return TRUE;
  }

  static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* state = static_cast<State*>(data);
    return state->im && gtk_im_context_filter_keypress(state->im, event) ? TRUE : FALSE;
  }

  // What the input method composed (UTF-8; a whole phrase of Chinese at once).
  static void onCommit(GtkIMContext*, const gchar* text, gpointer) {
    if (text && *text) deliver(Key::Text, text);
  }

  static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (state->im) gtk_im_context_focus_in(state->im);
    return FALSE;
  }

  static gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (state->im) gtk_im_context_focus_out(state->im);
    return FALSE;
  }

  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
      state->visibility.windowShown((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) == 0);
    }
    return FALSE;
  }

  static void onRealize(GtkWidget* widget, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (state->im) gtk_im_context_set_client_window(state->im, gtk_widget_get_window(widget));
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer) {
    closeRequested();
    return TRUE;  // the window goes with its owner
  }

  // Destroyed by someone else (the display went, a window manager killed it): the run ends, and
  // the widgets are not used again.
  static void onDestroy(GtkWidget*, gpointer data) {
    auto* state = static_cast<State*>(data);
    state->destroyed = true;
    state->window = state->surface = state->canvas = nullptr;
    platform::RunLoop::main().stop();
  }

  std::weak_ptr<State> self;
};

DesktopWindow::DesktopWindow(GlibLoop& glib, const Options& options) : state_(std::make_shared<State>()), glib_(glib) {
  State& s = *state_;
  s.self = state_;
  s.options = options;
  const Rect screen = Screen::main().bounds();
  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(s.window), options.title.c_str());
  if (!options.iconPath.empty()) gtk_window_set_icon_from_file(GTK_WINDOW(s.window), options.iconPath.c_str(), nullptr);
  gtk_window_set_default_size(GTK_WINDOW(s.window), px(screen.width(), s.scale()), px(screen.height(), s.scale()));
  GdkGeometry smallest{};
  smallest.min_width = kMinimumWidth;
  smallest.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(s.window), nullptr, &smallest, GDK_HINT_MIN_SIZE);
  s.surface = gtk_layout_new(nullptr, nullptr);
  s.canvas = gtk_drawing_area_new();
  gtk_widget_set_size_request(s.canvas, px(screen.width(), s.scale()), px(screen.height(), s.scale()));
  gtk_widget_add_events(s.canvas, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  gtk_layout_put(GTK_LAYOUT(s.surface), s.canvas, 0, 0);
  gtk_container_add(GTK_CONTAINER(s.window), s.surface);
  g_signal_connect(s.canvas, "draw", G_CALLBACK(&State::onDraw), &s);
  g_signal_connect(s.canvas, "button-press-event", G_CALLBACK(&State::onButtonPress), &s);
  g_signal_connect(s.canvas, "motion-notify-event", G_CALLBACK(&State::onMotion), &s);
  g_signal_connect(s.canvas, "button-release-event", G_CALLBACK(&State::onButtonRelease), &s);
  g_signal_connect(s.canvas, "scroll-event", G_CALLBACK(&State::onScroll), &s);
  g_signal_connect(s.surface, "size-allocate", G_CALLBACK(&State::onSurfaceAllocated), &s);
  s.im = gtk_im_multicontext_new();
  g_signal_connect(s.im, "commit", G_CALLBACK(&State::onCommit), &s);
  g_signal_connect(s.window, "realize", G_CALLBACK(&State::onRealize), &s);
  g_signal_connect(s.window, "focus-in-event", G_CALLBACK(&State::onFocusIn), &s);
  g_signal_connect(s.window, "focus-out-event", G_CALLBACK(&State::onFocusOut), &s);
  g_signal_connect(s.window, "window-state-event", G_CALLBACK(&State::onWindowState), &s);
  g_signal_connect(s.window, "key-press-event", G_CALLBACK(&State::onKeyPress), &s);
  g_signal_connect(s.window, "key-release-event", G_CALLBACK(&State::onKeyRelease), &s);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(&State::onDelete), &s);
  g_signal_connect(s.window, "destroy", G_CALLBACK(&State::onDestroy), &s);
  std::weak_ptr<State> weak = state_;
  glib_.setBeforeWait([weak]() -> std::optional<std::chrono::steady_clock::time_point> {
    if (auto state = weak.lock()) return state->update();
    return std::nullopt;
  });
}

DesktopWindow::~DesktopWindow() {
  glib_.setBeforeWait(nullptr);
  State& s = *state_;
  if (s.im) {
    g_signal_handlers_disconnect_by_data(s.im, &s);
    gtk_im_context_set_client_window(s.im, nullptr);
    g_object_unref(s.im);
    s.im = nullptr;
  }
  if (s.destroyed) return;
  for (auto& [engine, placed] : s.placed) State::unplace(placed);
  s.placed.clear();
  g_signal_handlers_disconnect_by_data(s.canvas, &s);
  g_signal_handlers_disconnect_by_data(s.surface, &s);
  g_signal_handlers_disconnect_by_data(s.window, &s);
  gtk_widget_destroy(s.window);
}

void DesktopWindow::show() {
  if (!state_->window) return;
  gtk_widget_show_all(state_->window);
  update();
}

void DesktopWindow::present() {
  if (state_->window) gtk_window_present(GTK_WINDOW(state_->window));
}

void DesktopWindow::update() { state_->update(); }

double DesktopWindow::scale() const { return state_->scale(); }

int DesktopWindow::drawnFrames() const { return state_->frames; }

GtkWidget* DesktopWindow::canvas() const { return state_->canvas; }

ImageRef DesktopWindow::screenshot() const {
  if (!state_->window) return nullptr;
  GdkWindow* window = gtk_widget_get_window(state_->window);
  if (!window || !gtk_widget_get_mapped(state_->window)) return nullptr;
  const int w = gdk_window_get_width(window);
  const int h = gdk_window_get_height(window);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, w, h);
  if (!pixbuf) return nullptr;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const guchar* p = pixels + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * channels;
      uint8_t* q = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      q[3] = channels == 4 ? p[3] : 255;
    }
  }
  g_object_unref(pixbuf);
  return Image::fromRGBA(w, h, rgba, state_->scale());
}

}  // namespace platform::ui::desktop
