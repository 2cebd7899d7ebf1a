// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving .cfa programs of growing length: loading must grow linearly with the file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/CFAFileUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/Dialogs.h"

namespace vantorel {
namespace {

// A program of `lines` lines after the first configuration: a configuration every 20 lines,
// every cell given a level, a pull-up and a result.
std::string ProgramOf(int pins, int lines) {
  TExtStrGr grid;
  grid.InitProgram(pins);
  grid.PackageName = "BENCH";
  grid.Description = "bench";
  while (grid.ColCount() - 2 < lines + 1) {
    grid.InsertLine(KindStep, grid.ColCount() - 1, false);
    if ((grid.ColCount() - 2) % 20 == 0 && grid.ColCount() - 2 < lines) {
      grid.InsertLine(KindConfig, grid.ColCount() - 2, false);
    }
  }
  for (int col = 2; col < grid.ColCount(); ++col) {
    TStrGrLine *line = grid.GetLine(col);
    for (int pin = 1; pin <= pins; ++pin) {
      TPinsData *cell = line->GetPin(pin - 1);
      if (line->Kind == KindConfig) {
        cell->Mode = (pin + col) % 2 ? ModeOut : ModeIn;
      } else if (line->GetPinMode(pin) == ModeOut) {
        cell->SetStimulus((pin * col) % 2 ? Level1 : Level0);
      } else {
        cell->SetExpected(static_cast<TLevel>((pin + col) % 3));
        cell->PullUp = pin % 2 ? Level1 : Level0;
        cell->Result = static_cast<TLevel>((pin * col) % 3);
      }
    }
  }
  TScriptedDialogs dialogs;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  return file.ProgramText();
}

void BM_Load(benchmark::State &state) {
  const std::string text =
      ProgramOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TScriptedDialogs dialogs;
  TExtStrGr grid;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  for (auto _ : state) {
    if (!file.LoadFromText(text)) state.SkipWithError("load refused");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The tag reader's share of a load: the index and every id tag's lists, no grid.
void BM_ReadTags(benchmark::State &state) {
  const std::string text =
      ProgramOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  massivstring bits, test, resistors;
  for (auto _ : state) {
    TParser parser;
    parser.SetText(text);
    for (int number = 1;; ++number) {
      TParserTeg *tag = parser.FindTag("id" + std::to_string(number));
      if (!tag) break;
      tag->GetStrList("bits", bits);
      tag->GetStrList("test", test);
      tag->GetStrList("resistors", resistors);
    }
  }
}

// The layout of the text alone.
void BM_Write(benchmark::State &state) {
  TScriptedDialogs dialogs;
  TExtStrGr grid;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  file.LoadFromText(ProgramOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  for (auto _ : state) benchmark::DoNotOptimize(file.ProgramText());
}

// A whole save: the text, a temporary file flushed to disk, the rename.
void BM_Save(benchmark::State &state) {
  TScriptedDialogs dialogs;
  TExtStrGr grid;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  file.LoadFromText(ProgramOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  const std::string path = "/tmp/vantorel-bench-" + std::to_string(::getpid()) + ".cfa";
  for (auto _ : state) {
    if (!file.SaveToFile(path)) state.SkipWithError("save failed");
  }
  std::remove(path.c_str());
}

void Sizes(benchmark::internal::Benchmark *b) {
  b->ArgNames({"pins", "lines"});
  b->Args({80, 99})->Args({16, 1000})->Args({16, 10000})->Args({80, 1000})->Args({80, 10000});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_ReadTags)->Apply(Sizes);
BENCHMARK(BM_Write)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);

}  // namespace
}  // namespace vantorel
