// A full 320 × 568 screen of 60 views (labels with Chinese text, pictures, buttons with
// stretched backgrounds and titles) drawn at scale 2 through the UI kit, beside Cairo and Pango
// drawing the same primitives directly into a surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

namespace ui = platform::ui;

namespace {

// Times two ways of drawing one screen. BM_KitDrawsScreen renders a tree of views built once by
// Screen, while BM_CairoDrawsScreen takes only the two pictures from Screen and issues the Cairo
// and Pango calls itself through paintSlice and showText. The direct version repeats the tree's
// frames, font sizes and texts as literal numbers, so a change to the layout in Screen must be
// made there too or the two timings stop being comparable.
constexpr int kRows = 20;  // three views a row: 60 views
constexpr double kRowHeight = 28;
constexpr double kScale = 2;

ui::ImageRef picture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The outer four pixels on each side get half the colour: at w = 56, columns 0 to 3 and 52
      // to 55, where a red of 200 becomes 100.
      const bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      rgba.insert(rgba.end(), {uint8_t(edge ? r / 2 : r), uint8_t(edge ? g / 2 : g), uint8_t(edge ? b / 2 : b), 255});
    }
  }
  return ui::Image::fromRGBA(w, h, rgba, 2);
}

std::string rowText(int i) { return "第" + std::to_string(i + 1) + "位观众进入了直播间"; }

struct Screen {
  ui::ImageRef avatar = picture(56, 56, 200, 80, 40);
  ui::ImageRef buttonBg = picture(40, 40, 255, 153, 0)->stretchable(9, 9);
  std::shared_ptr<ui::View> root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});

  Screen() {
    root->setBackgroundColor(ui::Color::white());
    for (int i = 0; i < kRows; ++i) {
      // The last row starts at 4 + 19 * 28 = 536 and its 24-point views end at 560, inside the
      // 568-point root.
      const double y = 4 + i * kRowHeight;
      auto image = std::make_shared<ui::ImageView>(ui::Rect{8, y, 24, 24});
      image->setImage(avatar);
      root->addSubview(image);
      auto label = std::make_shared<ui::Label>(ui::Rect{40, y, 170, 24});
      label->setText(rowText(i));
      label->setFont(ui::Font::systemFont(14));
      root->addSubview(label);
      auto button = std::make_shared<ui::Button>(ui::Rect{220, y, 92, 24});
      button->setBackgroundImage(buttonBg, ui::ControlStateNormal);
      button->setTitle("关注", ui::ControlStateNormal);
      button->setTitleFont(ui::Font::boldSystemFont(13));
      root->addSubview(button);
    }
  }
};

void BM_KitDrawsScreen(benchmark::State& state) {
  // Built before the loop, so creating the views is not timed, only rendering them.
  Screen screen;
  for (auto _ : state) {
    auto image = ui::renderView(*screen.root, kScale);
    benchmark::DoNotOptimize(image);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KitDrawsScreen)->Unit(benchmark::kMillisecond);

// ---- The same primitives straight through Cairo and Pango ---------------------------------------

void showText(cairo_t* cr, PangoContext* ctx, const std::string& text, bool bold, double size, double x, double y,
              double w, double h, bool centre, double r, double g, double b) {
  PangoLayout* layout = pango_layout_new(ctx);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, "WenQuanYi Micro Hei");
  pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is in Pango units with no dots-per-inch conversion: 14 becomes 14 * 1024,
  // matching the scaled user space.
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_width(layout, int(w * PANGO_SCALE));
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  // The length is in bytes, not characters, which matters for the Chinese text.
  pango_layout_set_text(layout, text.data(), int(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double tw = double(logical.width) / PANGO_SCALE, th = double(logical.height) / PANGO_SCALE;
  cairo_set_source_rgb(cr, r, g, b);
  // The logical extents are measured after any ellipsis is applied. A 26-unit title centred in the
  // 92-unit button starts at 220 + 33 = 253.
  cairo_move_to(cr, centre ? x + (w - tw) / 2 : x, y + (h - th) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void paintSlice(cairo_t* cr, cairo_surface_t* s, double sx, double sy, double sw, double sh, double dx, double dy,
                double dw, double dh) {
  // Also keeps the divisions by dw and dh below from dividing by zero.
  if (dw <= 0 || dh <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_matrix_t m;
  // A pattern matrix maps destination to source, and the last call applies first: subtract dx,
  // scale, add sx. For the middle column, 229 maps to 18 and 303 to 22.
  cairo_matrix_init_translate(&m, sx, sy);
  cairo_matrix_scale(&m, sw / dw, sh / dh);
  cairo_matrix_translate(&m, -dx, -dy);
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  // Clips only ever shrink by intersection, so without this the next slice would be cut to the
  // current one.
  cairo_restore(cr);
}

void BM_CairoDrawsScreen(benchmark::State& state) {
  Screen screen;  // only for its pictures
  cairo_surface_t* avatar = screen.avatar->surface();
  cairo_surface_t* bg = screen.buttonBg->surface();
  for (auto _ : state) {
    // 320 x 568 points times kScale, written out; it must change along with kScale.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    // Created after cairo_scale so that the context picks up the doubled transform.
    PangoContext* ctx = pango_cairo_create_context(cr);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < kRows; ++i) {
      const double y = 4 + i * kRowHeight;
      paintSlice(cr, avatar, 0, 0, 56, 56, 8, y, 24, 24);
      showText(cr, ctx, rowText(i), false, 14, 40, y, 170, 24, false, 0, 0, 0);
      // Nine slices of a 40 px picture with 18 px caps into 92 × 24 points.
      const double s[3] = {0, 18, 22}, sw[3] = {18, 4, 18};
      // The caps keep 9 points, 18 pixels at scale 2, so they are not resized; the middle takes 92
      // - 18 = 74 points across and 24 - 18 = 6 down.
      const double dx[3] = {220, 229, 303}, dw[3] = {9, 74, 9};
      const double dy[3] = {y, y + 9, y + 15}, dh[3] = {9, 6, 9};
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) paintSlice(cr, bg, s[c], s[r], sw[c], sw[r], dx[c], dy[r], dw[c], dh[r]);
      }
      showText(cr, ctx, "关注", true, 13, 220, y, 92, 24, true, 1, 1, 1);
    }
    g_object_unref(ctx);
    cairo_destroy(cr);
    // Pending drawing must be finished before the pixels are accessed directly, and the data
    // pointer is valid only until the surface is destroyed.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoDrawsScreen)->Unit(benchmark::kMillisecond);

}  // namespace
