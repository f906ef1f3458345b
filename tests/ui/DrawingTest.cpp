/*
 * Renders view trees to pictures and checks the pixels, either against a stored reference or at
 * chosen points. One demo screen, built afresh by each test that needs it, serves the reference
 * comparison, the partial repaint checks and the subview screenshot. Those tests reach its parts
 * by position in the subview list, so the order in which demoScreen adds views is part of the
 * contract. Geometry is given in points while pixels are read at the render scale, so at scale 2
 * the point (20, 20) is pixel (40, 40).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "PictureCompare.h"
#include "platform/Bundle.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using platform::seconds;
using testsupport::dataPath;
using ui::Color;
using ui::Rect;

namespace {

// The main bundle is shared by the whole process, so its resource path is stored before the
// constructor body replaces it and put back by the destructor. Without that, tests that run later
// would look for their images in this test's folder.
struct DrawingTest : ::testing::Test {
  std::filesystem::path saved = platform::Bundle::mainBundle().resourcePath();
  ui::ScopedTextMeasurer measurer{nullptr};  // the real font
  DrawingTest() { platform::Bundle::mainBundle().setResourcePath(dataPath("ui/bundle")); }
  ~DrawingTest() override { platform::Bundle::mainBundle().setResourcePath(saved); }
};

std::shared_ptr<ui::Label> label(Rect frame, std::string text, ui::Font font, Color color,
                                 ui::TextAlignment align = ui::TextAlignment::Left) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(std::move(text));
  l->setFont(font);
  l->setTextColor(color);
  l->setTextAlignment(align);
  return l;
}

// A screen of the kinds the client shows: a bar, Chinese labels, buttons with stretched
// backgrounds and images, pictures from the bundle, layer values.
std::shared_ptr<ui::View> demoScreen() {
  // Tests pick subviews by index: 1 is the welcome label, 5 the button with the icon, 10 the
  // half-transparent view. Insert new views at the end, or update those indices; any visible
  // change also needs a new reference picture.
  auto root = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  root->setBackgroundColor(Color::white());

  auto bar = std::make_shared<ui::View>(Rect{0, 0, 320, 64});
  bar->setBackgroundColor(Color::rgb255(34, 34, 34));
  bar->addSubview(
      label({0, 20, 320, 44}, "直播间", ui::Font::boldSystemFont(18), Color::white(), ui::TextAlignment::Center));
  root->addSubview(bar);

  root->addSubview(label({15, 80, 290, 24}, "欢迎来到酷聊直播！Welcome", ui::Font::systemFont(16), Color::black()));
  auto para = label({15, 110, 290, 70}, "主播正在准备中，请稍候。精彩内容马上开始，记得关注主播哦。",
                    ui::Font::systemFont(14), Color::darkGray());
  // The 29 full-width characters at 14 points need about 406 points, more than the 290 of the
  // frame, so this label has to wrap.
  para->setNumberOfLines(0);
  root->addSubview(para);

  auto attributed = std::make_shared<ui::Label>(Rect{15, 185, 290, 22});
  // Ranges count UTF-8 bytes, not characters: four Chinese characters of 3 bytes each and one
  // space make 13, so the digit is the single byte at offset 13. Changing the text before it moves
  // that offset.
  ui::AttributedString s("今日剩余 5 次抽奖机会");
  s.setColor(13, 1, Color::red());  // the "5"
  s.setFont(13, 1, ui::Font::boldSystemFont(18));
  attributed->setFont(ui::Font::systemFont(14));
  attributed->setAttributedText(s);
  root->addSubview(attributed);

  auto ok = std::make_shared<ui::Button>(Rect{15, 220, 140, 44});
  ok->setBackgroundImage(ui::Image::named("button_bg")->stretchable(9, 9), ui::ControlStateNormal);
  ok->setTitle("确定", ui::ControlStateNormal);
  ok->setTitleFont(ui::Font::boldSystemFont(17));
  root->addSubview(ok);

  auto withIcon = std::make_shared<ui::Button>(Rect{165, 220, 140, 44});
  withIcon->setBackgroundColor(Color::rgb255(0, 122, 255));
  withIcon->setCornerRadius(8);
  withIcon->setImage(ui::Image::named("icon"), ui::ControlStateNormal);
  withIcon->setTitle("关注", ui::ControlStateNormal);
  root->addSubview(withIcon);

  auto fit = std::make_shared<ui::ImageView>(Rect{15, 280, 120, 80});
  fit->setImage(ui::Image::named("icon"));
  fit->setContentMode(ui::ContentMode::ScaleAspectFit);
  fit->setBackgroundColor(Color::lightGray());
  root->addSubview(fit);

  auto badge = std::make_shared<ui::ImageView>(ui::Image::named("Demo.bundle/badge"));
  badge->setCenter({175, 320});
  badge->setCornerRadius(8);
  badge->setClipsToBounds(true);
  badge->setBorderWidth(2);
  badge->setBorderColor(Color::black());
  root->addSubview(badge);

  auto shadowed = std::make_shared<ui::View>(Rect{210, 290, 90, 60});
  shadowed->setBackgroundColor(Color::rgb255(255, 204, 0));
  shadowed->setShadowOpacity(0.5);
  shadowed->setShadowOffset({3, 3});
  shadowed->setShadowRadius(2);
  root->addSubview(shadowed);

  auto turned = std::make_shared<ui::View>(Rect{30, 390, 60, 60});
  turned->setBackgroundColor(Color::rgb255(102, 51, 153));
  turned->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 8).scaled(0.8, 0.8));
  root->addSubview(turned);

  auto faded = std::make_shared<ui::View>(Rect{110, 390, 80, 60});
  faded->setBackgroundColor(Color::rgb255(0, 153, 0));
  faded->setAlpha(0.5);
  // The label is a child of the faded view, so the parent's alpha has to reach the text as well as
  // the green background.
  faded->addSubview(
      label({0, 0, 80, 60}, "半透明", ui::Font::systemFont(14), Color::white(), ui::TextAlignment::Center));
  root->addSubview(faded);

  auto sw = std::make_shared<ui::Switch>(Rect{220, 400, 0, 0});
  sw->setOn(true);
  root->addSubview(sw);

  // Large red text, so that a renderer that ignored the hidden flag would differ plainly from the
  // reference.
  auto hidden = label({15, 470, 290, 30}, "这行不应出现", ui::Font::systemFont(20), Color::red());
  hidden->setHidden(true);
  root->addSubview(hidden);
  // 22 characters at 15 points come to about 330 points, wider than the 290 available, so the
  // picture also covers text that overflows its label.
  root->addSubview(label({15, 500, 290, 40}, "主播的直播间名称很长很长很长很长很长很长很长", ui::Font::systemFont(15),
                         Color::black()));
  return root;
}

}  // namespace

// The committed picture was drawn by this test and checked by eye; text edges may move a
// little with another font hinting, so the comparison allows small differences.
TEST_F(DrawingTest, AScreenOfLabelsButtonsImagesAndChineseTextMatchesTheReference) {
  platform::TestMainLoop loop;
  auto screen = demoScreen();
  auto picture = ui::renderView(*screen, 2);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelSize(), (ui::Size{640, 1136}));
  const auto reference = dataPath("ui/reference_screen.png");
  expectMatchesReference(*picture, reference, "kuv_actual_screen.png");
  auto expected = ui::Image::fromFile(reference);
  ASSERT_TRUE(expected);

  // The comparison is strict enough to see one wrong word.
  auto changed = demoScreen();
  // The cast is unchecked and relies on index 1 being a label. Only the last word differs from the
  // reference, which makes this a test of the comparison itself: 0.0005 of 640 x 1136 pixels is
  // about 364 of them.
  static_cast<ui::Label&>(*changed->subviews()[1]).setText("欢迎来到酷聊直播！Goodbye");
  const Difference d2 = compare(*ui::renderView(*changed, 2), *expected);
  EXPECT_GT(d2.farFraction, 0.0005);
}

TEST_F(DrawingTest, HiddenAndTransparentViewsAreNotDrawnAndChildrenClipToRoundedCorners) {
  auto root = std::make_shared<ui::View>(Rect{0, 0, 40, 40});
  auto box = std::make_shared<ui::View>(Rect{0, 0, 40, 40});
  box->setBackgroundColor(Color::red());
  // A radius of half the side turns the 40 point box into a circle. The blue child is square and
  // reaches the corners, so only clipping can keep pixel (1, 1) clear.
  box->setCornerRadius(20);
  box->setClipsToBounds(true);
  auto fill = std::make_shared<ui::View>(Rect{0, 0, 40, 40});
  fill->setBackgroundColor(Color::blue());
  box->addSubview(fill);
  root->addSubview(box);
  auto img = ui::renderView(*root, 2);
  EXPECT_EQ(img->pixelAt(40, 40), Color::blue());  // the middle
  EXPECT_EQ(img->pixelAt(1, 1), Color::clear());   // outside the circle
  // The layers are taken away from the top down: a transparent child uncovers the red box, and a
  // hidden box uncovers the root, which has no background and so gives clear.
  fill->setAlpha(0);
  img = ui::renderView(*root, 2);
  EXPECT_EQ(img->pixelAt(40, 40), Color::red());
  box->setHidden(true);
  EXPECT_EQ(ui::renderView(*root, 2)->pixelAt(40, 40), Color::clear());
}

TEST_F(DrawingTest, NineSlicesKeepTheCornersAndStretchTheMiddle) {
  // 40 × 40 px at scale 2: a 4 px dark frame around orange, drawn into 140 × 44 points.
  auto bg = ui::Image::named("button_bg");
  ASSERT_TRUE(bg);
  auto v = std::make_shared<ui::ImageView>(Rect{0, 0, 140, 44});
  // The frame's 4 px are 2 points at scale 2 and lie well within the 9 point caps, which keep
  // their size. The result is 280 x 88 pixels, so the right edge covers x 276 to 279 and the
  // bottom edge y 84 to 87.
  v->setImage(bg->stretchable(9, 9));
  auto img = ui::renderView(*v, 2);
  const Color frame = Color::rgb255(0x99, 0x33, 0x00), orange = Color::rgb255(0xFF, 0x99, 0x00);
  // A tolerance of 0.02 is about 5 steps of 255 for each colour channel. Alpha is not compared.
  auto near = [](Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.02 && std::fabs(a.g - b.g) < 0.02 && std::fabs(a.b - b.b) < 0.02;
  };
  EXPECT_TRUE(near(img->pixelAt(1, 44), frame));  // the left edge stays 4 px thick
  EXPECT_TRUE(near(img->pixelAt(6, 44), orange));
  EXPECT_TRUE(near(img->pixelAt(278, 44), frame));  // so does the right one
  EXPECT_TRUE(near(img->pixelAt(272, 44), orange));
  EXPECT_TRUE(near(img->pixelAt(140, 86), frame));  // and the bottom
  // Stretched whole, the frame would be 14 px thick at the sides.
  v->setImage(bg);
  img = ui::renderView(*v, 2);
  // Pixel 10 lies beyond the 4 px edge of the sliced picture, so it is dark only if the edge grew
  // along with the image.
  EXPECT_TRUE(near(img->pixelAt(10, 44), frame));
}

TEST_F(DrawingTest, WhatIsDrawnIsThePresentedValue) {
  platform::TestMainLoop loop;
  auto root = std::make_shared<ui::View>(Rect{0, 0, 20, 20});
  root->setBackgroundColor(Color::white());
  auto dot = std::make_shared<ui::View>(Rect{0, 0, 20, 20});
  dot->setBackgroundColor(Color::black());
  root->addSubview(dot);
  ui::AnimationParams p;
  p.duration = 0.3;
  p.curve = ui::AnimationCurve::Linear;
  // The block sets the model alpha to 0 at once, while the presented alpha runs from 1 to 0 in 0.3
  // s. Over white the red channel is 1 minus that alpha: 0 at the start, 0.5 after 0.15 s and 1 at
  // the end. Drawing the model value would give 1 from the first render.
  ui::animate(p, [&] { dot->setAlpha(0); });
  EXPECT_NEAR(ui::renderView(*root, 1)->pixelAt(10, 10).r, 0, 0.01);
  loop.advance(seconds(0.15));
  EXPECT_NEAR(ui::renderView(*root, 1)->pixelAt(10, 10).r, 0.5, 0.01);
  loop.advance(seconds(0.15));
  EXPECT_NEAR(ui::renderView(*root, 1)->pixelAt(10, 10).r, 1, 0.01);
}

TEST_F(DrawingTest, APainterRepaintsOnlyWhatChanged) {
  platform::TestMainLoop loop;
  auto screen = demoScreen();
  // The painter carries state from one paint to the next, so the steps below build on each other
  // and cannot be reordered. Its repaint rectangles are in points of the root view, whatever the
  // scale.
  ui::ViewPainter painter(screen, 2);
  auto first = painter.paint();
  ASSERT_TRUE(painter.lastRepaint());
  EXPECT_EQ(*painter.lastRepaint(), (Rect{0, 0, 320, 568}));
  painter.paint();
  EXPECT_FALSE(painter.lastRepaint());  // nothing changed

  auto& welcome = static_cast<ui::Label&>(*screen->subviews()[1]);
  welcome.setText("欢迎");
  auto second = painter.paint();
  ASSERT_TRUE(painter.lastRepaint());
  // The label is a direct child of a root at the origin, so its frame can be compared with the
  // repaint rectangle without conversion.
  EXPECT_EQ(*painter.lastRepaint(), welcome.frame());
  // The partial repaint gives the same picture as drawing everything afresh.
  const Difference d = compare(*second, *ui::renderView(*screen, 2));
  EXPECT_EQ(d.farFraction, 0);

  // Moving a view repaints where it was and where it is.
  auto& sw = *screen->subviews()[10];
  const Rect before = sw.frame();
  // The old frame was copied beforehand because `sw` is a reference, and its frame changes with
  // this call.
  sw.setCenter({sw.center().x, sw.center().y + 50});
  painter.paint();
  ASSERT_TRUE(painter.lastRepaint());
  EXPECT_EQ(*painter.lastRepaint(), before.united(sw.frame()));

  // While anything animates, everything is repainted.
  ui::animate(1, [&] { sw.setAlpha(0.5); });
  painter.paint();
  EXPECT_EQ(*painter.lastRepaint(), (Rect{0, 0, 320, 568}));
}

TEST_F(DrawingTest, AScreenshotOfASubviewIsItsOwnBounds) {
  auto screen = demoScreen();
  // This is the blue button at {165, 220}. Rendered by itself, it starts at its own origin, so its
  // place in the parent must not shift or enlarge the picture.
  auto& button = *screen->subviews()[5];
  auto shot = ui::renderView(button, 2);
  // The size is in points; at scale 2 the picture holds 280 x 88 pixels, and the pixel read below
  // is the point (10, 22), halfway down and past the 8 point corner.
  EXPECT_EQ(shot->size(), (ui::Size{140, 44}));
  EXPECT_EQ(shot->scale(), 2);
  // Its blue background fills the corner-free middle.
  const Color c = shot->pixelAt(20, 44);
  EXPECT_NEAR(c.b, 1, 0.01);
}
