// SPDX-License-Identifier: GPL-3.0-or-later
// Painting the grid view: only the visible cells are drawn, so a frame of a 10,000-column
// program must cost what a frame of a 100-column one costs.
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_gridview -j2
//   build-release/bench/gridview/bench_gridview

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "grid/ExtStrGrUnit.h"
#include "platform/qt/GridView.h"

namespace vantorel {
namespace {

constexpr int kPins = 64;

void EnsureApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_gridview";
  static char *argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

// The program grid, counting the cells it is asked to draw.
class CountingGrid : public TExtStrGr {
 public:
  long long cellsDrawn = 0;
  void DrawCell(TCanvas &canvas, int col, int row, const TRect &rect,
                TGridDrawState state) override {
    ++cellsDrawn;
    TExtStrGr::DrawCell(canvas, col, row, rect, state);
  }
};

// One full repaint of a 1280 x 800 view of a program of range(0) lines, scrolled to its middle,
// into an offscreen image.
void BM_PaintVisibleCells(benchmark::State &state) {
  EnsureApplication();
  const int lines = static_cast<int>(state.range(0));
  CountingGrid grid;
  grid.SetCellSize(30);
  grid.InitProgram(kPins);
  while (static_cast<int>(grid.Lines.size()) < lines) {
    grid.InsertLine(KindStep, grid.ColCount() - 1, false);
  }
  TGridView view(grid);
  view.resize(1280, 800);
  view.show();
  QApplication::processEvents();
  view.SetLeftCol(grid.ColCount() / 2);
  QImage image(view.viewport()->size(), QImage::Format_RGB32);
  grid.cellsDrawn = 0;
  for (auto _ : state) {
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["cells_per_frame"] =
      static_cast<double>(grid.cellsDrawn) / static_cast<double>(state.iterations());
  state.counters["columns"] = grid.ColCount();
}
BENCHMARK(BM_PaintVisibleCells)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantorel
