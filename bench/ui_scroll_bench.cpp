// Scrolling a 1,000-row table of labelled cells with reuse: one step of the offset (tiling the
// rows, reusing cells, laying them out) and the drawing of the table, beside drawing the same
// number of visible cells alone (already placed, no table).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TestMainLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;

namespace {

constexpr int kRows = 1000;
constexpr double kRowHeight = 44;
constexpr double kStep = 7;  // points per step: about a slow flick at 60 steps per second

class LabelCell : public ui::TableViewCell {
 public:
  explicit LabelCell(std::string id) : TableViewCell(std::move(id)) {
    label = std::make_shared<ui::Label>(ui::Rect{15, 0, 290, kRowHeight});
    label->setFont(ui::Font::systemFont(17));
    contentView()->addSubview(label);
  }
  std::shared_ptr<ui::Label> label;
};

struct Rows : ui::TableViewDataSource {
  std::vector<std::string> texts;
  int made = 0;
  Rows() {
    for (int i = 0; i < kRows; ++i) texts.push_back("第 " + std::to_string(i) + " 行 row " + std::to_string(i));
  }
  int numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override {
    auto cell = std::static_pointer_cast<LabelCell>(table.dequeueReusableCellWithIdentifier("Row"));
    if (!cell) {
      cell = std::make_shared<LabelCell>("Row");
      ++made;
    }
    cell->label->setText(texts[std::size_t(ip.row)]);
    return cell;
  }
};

void BM_TableScrollStep(benchmark::State& state) {
  platform::TestMainLoop loop;
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 568});
  table->setDataSource(rows);
  table->reloadData();
  const double end = table->maximumContentOffset().y;
  double y = 0;
  const bool draw = state.range(0) != 0;
  for (auto _ : state) {
    y += kStep;
    if (y > end) y = 0;
    table->setContentOffset({0, y});  // tiles: cells leave, are reused, are placed
    table->layoutIfNeeded();
    if (draw) benchmark::DoNotOptimize(ui::renderView(*table, 2));
  }
  state.counters["cells_made"] = rows->made;
}
BENCHMARK(BM_TableScrollStep)->Arg(0)->Arg(1)->ArgNames({"draw"})->Unit(benchmark::kMicrosecond);

// The same 14 visible cells, placed once in a plain view, drawn alone.
void BM_VisibleCellsDrawnAlone(benchmark::State& state) {
  platform::TestMainLoop loop;
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  root->setBackgroundColor(ui::Color::white());
  root->setClipsToBounds(true);
  const int visible = static_cast<int>(568 / kRowHeight) + 1;
  for (int i = 0; i < visible; ++i) {
    auto cell = std::make_shared<LabelCell>("Row");
    cell->setFrame({0, i * kRowHeight - 20, 320, kRowHeight});  // part-rows at the edges, as when scrolled
    cell->label->setText("第 " + std::to_string(i) + " 行 row " + std::to_string(i));
    root->addSubview(cell);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ui::renderView(*root, 2));
}
BENCHMARK(BM_VisibleCellsDrawnAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
