// SPDX-License-Identifier: GPL-3.0-or-later
// The editing rules on long programs: a student's program has tens of steps, a generated one
// may have thousands, and every key that inserts or deletes must still answer at once.

#include <benchmark/benchmark.h>

#include "grid/ExtStrGrUnit.h"

namespace vantorel {
namespace {

constexpr int kSteps = 10000;
constexpr int kPins = 16;

// Appends kSteps steps one by one after the last column, then deletes them one by one from
// the end, back to the one step of a new program.
void BM_AppendThenDeleteSteps(benchmark::State &state) {
  TExtStrGr grid;
  grid.SetCellSize(30);
  grid.InitProgram(kPins);
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) grid.InsertLine(KindStep, grid.ColCount() - 1, false);
    for (int i = 0; i < kSteps; ++i) grid.DeleteLine(grid.ColCount() - 1);
  }
  if (grid.ColCount() != 4) state.SkipWithError("the program did not shrink back");
  state.SetItemsProcessed(state.iterations() * 2 * kSteps);
}
BENCHMARK(BM_AppendThenDeleteSteps)->Unit(benchmark::kMillisecond);

// One insert and one delete at the front of a long program: the worst case, since every step
// to the right is renumbered.
void BM_InsertDeleteAtFront(benchmark::State &state) {
  TExtStrGr grid;
  grid.SetCellSize(30);
  grid.InitProgram(kPins);
  for (int i = 1; i < kSteps; ++i) grid.InsertLine(KindStep, grid.ColCount() - 1, false);
  for (auto _ : state) {
    grid.InsertLine(KindStep, 3, true);
    grid.DeleteLine(3);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InsertDeleteAtFront)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantorel
