// A translucent view is laid over what lies under it as one picture: its subtree drawn opaque on a
// clear layer, then that layer blended with the view's alpha. These tests build that picture by
// hand, the slow and obviously right way (the subtree drawn alone across the whole screen, then
// blended), and hold the renderer to it byte for byte.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using ui::Color;
using ui::Rect;

namespace {

struct TranslucentDrawingTest : ::testing::Test {
  std::filesystem::path saved = platform::Bundle::mainBundle().resourcePath();
  ui::ScopedTextMeasurer measurer{nullptr};  // the real font
  TranslucentDrawingTest() { platform::Bundle::mainBundle().setResourcePath(testsupport::dataPath("ui/bundle")); }
  ~TranslucentDrawingTest() override { platform::Bundle::mainBundle().setResourcePath(saved); }
};

std::shared_ptr<ui::View> box(Rect frame, Color color) {
  auto v = std::make_shared<ui::View>(frame);
  v->setBackgroundColor(color);
  return v;
}

// The screen under test: a white root with a striped background (so blending shows) and the
// translucent view `top` added last, directly in the root.
struct Scene {
  std::shared_ptr<ui::View> root;
  std::shared_ptr<ui::View> top;
};

Scene sceneWith(const std::function<std::shared_ptr<ui::View>()>& makeTop) {
  Scene s;
  s.root = std::make_shared<ui::View>(Rect{0, 0, 120, 90});
  s.root->setBackgroundColor(Color::white());
  for (int i = 0; i < 6; ++i) s.root->addSubview(box({i * 20.0, 0, 10, 90}, Color::rgb255(30, 90, 200)));
  s.top = makeTop();
  s.root->addSubview(s.top);
  return s;
}

// The translucent view as a group as large as the whole picture would give it: everything but
// it, then its subtree drawn opaque alone on clear pixels, blended over with its alpha.
ui::ImageRef blendedByHand(Scene& s, double scale) {
  const double alpha = s.top->alpha();
  s.top->setHidden(true);
  const ui::ImageRef under = ui::renderView(*s.root, scale);
  s.top->setHidden(false);

  auto alone = std::make_shared<ui::View>(s.root->bounds());
  s.top->removeFromSuperview();
  s.top->setAlpha(1);
  alone->addSubview(s.top);
  const ui::ImageRef layer = ui::renderView(*alone, scale);
  s.top->removeFromSuperview();
  s.top->setAlpha(alpha);
  s.root->addSubview(s.top);

  std::vector<uint8_t> pixels(under->data(), under->data() + std::size_t(under->stride()) * under->pixelHeight());
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels.data(), CAIRO_FORMAT_ARGB32, under->pixelWidth(), under->pixelHeight(), under->stride());
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, layer->surface(), 0, 0);
  cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return ui::Image::fromPremultiplied(under->pixelWidth(), under->pixelHeight(), std::move(pixels), under->stride(),
                                      scale);
}

// The first pixel where a channel of the two differs by more than `tolerance` levels, or "".
std::string firstDifference(const ui::Image& a, const ui::Image& b, int tolerance = 0) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return "sizes differ";
  for (int y = 0; y < a.pixelHeight(); ++y) {
    const uint8_t* ra = a.data() + std::size_t(a.stride()) * y;
    const uint8_t* rb = b.data() + std::size_t(b.stride()) * y;
    for (int x = 0; x < a.pixelWidth() * 4; ++x) {
      if (std::abs(int(ra[x]) - int(rb[x])) > tolerance) {
        return "pixel " + std::to_string(x / 4) + "," + std::to_string(y) + ": " + std::to_string(ra[x]) + " against " +
               std::to_string(rb[x]);
      }
    }
  }
  return "";
}

struct Case {
  const char* name;
  std::function<std::shared_ptr<ui::View>()> makeTop;
  // A picture resampled at a scale that is not a whole number of its pixels comes out of the
  // bilinear filter with weights that depend on where the layer it is drawn into starts, a level
  // apart in a few pixels (it always did: a painter's partial repaint starts its layers elsewhere).
  int tolerance = 0;
};

std::shared_ptr<ui::Label> overflowingLabel(Rect frame) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText("几行文字 lines of text that overflow a short label");
  l->setNumberOfLines(0);
  l->setFont(ui::Font::systemFont(13));
  l->setTextColor(Color::black());
  return l;
}

const Case kCases[] = {
    {"overlapping children show not through each other",
     [] {
       auto v = std::make_shared<ui::View>(Rect{10, 10, 60, 50});
       v->addSubview(box({0, 0, 40, 30}, Color::red()));
       v->addSubview(box({20, 15, 40, 30}, Color::rgb255(0, 160, 0)));
       v->setAlpha(0.5);
       return v;
     }},
    {"children and a shadow outside the view's bounds",
     [] {
       auto v = box({30, 20, 30, 30}, Color::rgb255(250, 200, 0));
       v->setShadowOpacity(0.8);
       v->setShadowRadius(4);
       v->setShadowOffset({6, 5});
       v->addSubview(box({-25, 10, 30, 12}, Color::red()));
       v->addSubview(box({20, 35, 50, 20}, Color::black()));
       v->setAlpha(0.37);
       return v;
     }},
    {"text taller than its label, a border and rounded corners",
     [] {
       auto v = box({8, 30, 100, 20}, Color::rgb255(220, 220, 255));
       v->setCornerRadius(6);
       v->setBorderWidth(1.5);
       v->setBorderColor(Color::red());
       v->addSubview(overflowingLabel({4, 2, 92, 16}));
       v->setAlpha(0.6);
       return v;
     }},
    {"a picture wider than the view, centred, not clipped",
     [] {
       auto v = std::make_shared<ui::ImageView>(Rect{50, 40, 8, 8});
       v->setImage(ui::Image::named("icon"));
       v->setContentMode(ui::ContentMode::Center);
       v->setAlpha(0.45);
       return v;
     },
     1},
    {"pictures fitted into a fading stage (the gift puzzle)",
     [] {
       auto stage = std::make_shared<ui::View>(Rect{0, 0, 120, 90});
       for (int i = 0; i < 4; ++i) {
         auto star = std::make_shared<ui::ImageView>(Rect{10 + i * 23.0, 20 + i * 9.0, 17, 17});
         star->setImage(ui::Image::named("icon"));
         star->setContentMode(ui::ContentMode::ScaleAspectFit);
         star->setAlpha(0.3 + 0.2 * i);
         stage->addSubview(star);
       }
       stage->setAlpha(0.8);
       return stage;
     },
     1},
    {"turned and half outside the picture, a translucent child inside",
     [] {
       auto v = box({80, 50, 60, 50}, Color::rgb255(0, 120, 120));
       v->setTransform(ui::AffineTransform::rotation(0.4));
       auto inner = box({10, 10, 30, 20}, Color::red());
       inner->addSubview(box({15, 5, 30, 20}, Color::blue()));
       inner->setAlpha(0.5);
       v->addSubview(inner);
       v->setAlpha(0.7);
       return v;
     }},
    {"clipping to its rounded bounds",
     [] {
       auto v = box({20, 15, 70, 50}, Color::rgb255(255, 230, 230));
       v->setClipsToBounds(true);
       v->setCornerRadius(12);
       v->addSubview(box({-10, -10, 50, 40}, Color::blue()));
       v->addSubview(overflowingLabel({30, 25, 60, 14}));
       v->setAlpha(0.55);
       return v;
     }},
};

TEST_F(TranslucentDrawingTest, ATranslucentViewIsItsSubtreeBlendedOverWhatLiesUnder) {
  for (const double scale : {1.0, 2.0, 1.5}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
      Scene s = sceneWith(c.makeTop);
      const ui::ImageRef drawn = ui::renderView(*s.root, scale);
      const ui::ImageRef expected = blendedByHand(s, scale);
      ASSERT_TRUE(drawn && expected);
      EXPECT_EQ(firstDifference(*drawn, *expected, c.tolerance), "");
      // The case shows something: the translucent view changed the picture.
      s.top->setHidden(true);
      EXPECT_NE(firstDifference(*drawn, *ui::renderView(*s.root, scale)), "");
    }
  }
}

// A painter repaints only a changed area: the group of a translucent view that reaches across
// it is cut to that area, and the rest of the picture keeps what was drawn before.
TEST_F(TranslucentDrawingTest, ARepaintOfPartOfATranslucentViewMatchesAWholeDrawing) {
  Scene s = sceneWith(kCases[1].makeTop);
  auto marker = box({40, 40, 10, 10}, Color::red());
  s.root->addSubview(marker);
  ui::ViewPainter painter(s.root, 2);
  ASSERT_TRUE(painter.repaint());
  marker->setBackgroundColor(Color::rgb255(0, 200, 0));
  ASSERT_TRUE(painter.repaint());
  ASSERT_TRUE(painter.lastRepaint());
  EXPECT_LT(painter.lastRepaint()->width(), 60);  // a part, not the whole
  const ui::ImageRef painted = painter.paint();
  const ui::ImageRef whole = ui::renderView(*s.root, 2);
  ASSERT_TRUE(painted && whole);
  EXPECT_EQ(firstDifference(*painted, *whole), "");
}

}  // namespace
