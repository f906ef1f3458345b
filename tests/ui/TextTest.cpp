#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

TEST(Fonts, NamedFontsPickWeightAndUnknownOnesFallBack) {
  EXPECT_TRUE(ui::Font::named("Helvetica-Bold", 14).isBold());
  EXPECT_EQ(ui::Font::named("Helvetica-Bold", 14).fontName(), "Helvetica-Bold");
  EXPECT_FALSE(ui::Font::named("HelveticaNeue", 14).isBold());
  EXPECT_EQ(ui::Font::named("NoSuchFont", 13), ui::Font::systemFont(13));
  EXPECT_EQ(ui::Font::systemFont(15).boldVariant(), ui::Font::boldSystemFont(15));
  EXPECT_EQ(ui::Font().pointSize(), 17);
}

TEST(ScriptedMeasurer, ArithmeticTestsCanPredict) {
  auto m = std::make_shared<ui::ScriptedTextMeasurer>();
  ui::ScopedTextMeasurer scope(m);
  const ui::Font f16 = ui::Font::boldSystemFont(16);
  m->setWidth("forty", 40);
  struct Case {
    const char* text;
    double width, height;
  };
  const Case lines[] = {
      {"", 0, 0}, {"abcd", 32, 19.2}, {"中文", 32, 19.2}, {"a中", 24, 19.2}, {"forty", 40, 19.2},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(c.text);
    const auto s = ui::measureLine(c.text, f16);
    EXPECT_DOUBLE_EQ(s.width, c.width);
    EXPECT_DOUBLE_EQ(s.height, c.height);
  }
  // Wrapping: 10 CJK characters of 16 pt at 100 pt wide are 6 + 4.
  auto s = ui::measureBounding("一二三四五六七八九十", f16, 100);
  EXPECT_DOUBLE_EQ(s.width, 96);
  EXPECT_DOUBLE_EQ(s.height, 2 * 19.2);
  // Words move whole to the next line; a break in the text breaks too.
  s = ui::measureBounding("aaaa bbbb", f16, 50);  // 8 pt a letter: "aaaa " then "bbbb"
  EXPECT_DOUBLE_EQ(s.width, 32);
  EXPECT_DOUBLE_EQ(s.height, 2 * 19.2);
  s = ui::measureBounding("a\n ", f16, 190);
  EXPECT_DOUBLE_EQ(s.height, 2 * 19.2);
  // A constrained height keeps the whole lines that fit, at least one.
  s = ui::measureConstrained("一二三四五六七八九十", f16, {50, 40}, ui::LineBreakMode::WordWrap);
  EXPECT_DOUBLE_EQ(s.height, 2 * 19.2);
  s = ui::measureConstrained("一二三四五六七八九十", f16, {50, 5}, ui::LineBreakMode::WordWrap);
  EXPECT_DOUBLE_EQ(s.height, 19.2);
  // A scripted width longer than the line wraps into whole lines.
  m->setWidth("long", 191);
  s = ui::measureBounding("long", f16, 190);
  EXPECT_DOUBLE_EQ(s.height, 2 * 19.2);
}

TEST(PangoMeasurer, MeasuresTheClientFontInPoints) {
  ui::ScopedTextMeasurer scope(nullptr);  // the default measurer
  const ui::Font f = ui::Font::systemFont(16);
  // The font's CJK characters are one em wide.
  const auto one = ui::measureLine("中", f);
  const auto ten = ui::measureLine("中文字体测试中文字体", f);
  EXPECT_NEAR(one.width, 16, 0.5);
  EXPECT_NEAR(ten.width, 10 * one.width, 0.01);
  EXPECT_GT(one.height, 16);
  EXPECT_LT(one.height, 16 * 1.6);
  // Twice the size, twice the width: no hinting, whatever the scale.
  EXPECT_NEAR(ui::measureLine("Hello, 世界", ui::Font::systemFont(32)).width,
              2 * ui::measureLine("Hello, 世界", f).width, 0.05);
  EXPECT_GE(ui::measureLine("Hello", ui::Font::boldSystemFont(16)).width, ui::measureLine("Hello", f).width);
  // Wrapped at 5 em: ten characters make two lines.
  const auto wrapped = ui::measureBounding("中文字体测试中文字体", f, 16 * 5 + 1);
  EXPECT_NEAR(wrapped.height, 2 * one.height, 0.01);
  EXPECT_LE(wrapped.width, 16 * 5 + 1);
  const auto clipped = ui::measureConstrained("中文字体测试中文字体", f, {16 * 5 + 1, one.height * 1.5},
                                              ui::LineBreakMode::TruncateTail);
  EXPECT_NEAR(clipped.height, one.height, 0.01);
  EXPECT_EQ(ui::measureLine("", f), (ui::Size{0, 0}));
}

TEST(PangoMeasurer, LabelsSizeToTheirText) {
  ui::ScopedTextMeasurer scope(nullptr);
  ui::Label label;
  label.setFont(ui::Font::systemFont(15));
  label.setText("中文");
  label.sizeToFit();
  EXPECT_NEAR(label.bounds().width(), 30, 0.5);
  label.setNumberOfLines(0);
  label.setText("中文中文中文");
  EXPECT_NEAR(label.sizeThatFits({46, 1000}).height, 2 * ui::measureLine("中", label.font()).height, 0.01);
}

TEST(AttributedText, ColouringARangeSplitsRunsAtCharacterBoundaries) {
  ui::AttributedString s("共3人");  // 3 + 1 + 3 bytes
  s.setColor(3, 1, ui::Color::red());
  ASSERT_EQ(s.runs().size(), 3u);
  EXPECT_EQ(s.runs()[0].text, "共");
  EXPECT_EQ(s.runs()[1].text, "3");
  EXPECT_EQ(s.runs()[1].color, ui::Color::red());
  EXPECT_EQ(s.runs()[2].color, std::nullopt);
  // A range inside a character widens to the whole character; past the end is cut.
  s.setFont(5, 100, ui::Font::boldSystemFont(12));
  ASSERT_EQ(s.runs().size(), 3u);
  EXPECT_EQ(s.runs()[2].font, ui::Font::boldSystemFont(12));
  s.setColor(50, 1, ui::Color::blue());
  EXPECT_EQ(s.text(), "共3人");

  ui::ScopedTextMeasurer scope(nullptr);
  const ui::Font base = ui::Font::systemFont(14);
  const double plain = ui::TextMeasurer::current().attributedSize(ui::AttributedString("共3人"), base, 0).width;
  EXPECT_NEAR(plain, ui::measureLine("共3人", base).width, 0.01);
  ui::AttributedString big("共3人");
  big.setFont(3, 1, ui::Font::systemFont(28));
  EXPECT_GT(ui::TextMeasurer::current().attributedSize(big, base, 0).width, plain + 5);
}
