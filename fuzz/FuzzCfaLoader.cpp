// Feeds any bytes to the .cfa loader as file contents, into a real grid, then writes the result
// and loads that again: no input may crash, leak or leave the grid broken.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/CFAFileUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/Dialogs.h"

namespace {

// Invariants of a built program that the rest of the program relies on.
void CheckProgram(vantorel::TExtStrGr &grid) {
  using namespace vantorel;
  if (!grid.Initialized) return;
  if (static_cast<int>(grid.Lines.size()) != grid.ColCount() - 2) std::abort();
  if (grid.Lines.empty() || grid.Lines.front()->Kind != KindConfig) std::abort();
  if (grid.Lines.back()->Kind != KindStep) std::abort();
  int number = 0;
  const TStrGrLine *config = nullptr;
  TLineKind previous = KindStep;
  for (const auto &line : grid.Lines) {
    if (static_cast<int>(line->Pins.size()) != grid.PinCount()) std::abort();
    if (line->Kind == KindConfig) {
      if (previous == KindConfig) std::abort();
      config = line.get();
    } else if (line->Number != ++number || line->Config != config) {
      std::abort();
    }
    previous = line->Kind;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  vantorel::TScriptedDialogs dialogs;
  vantorel::TExtStrGr grid;
  vantorel::TCFAFile file(dialogs);
  file.Grid = &grid;
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  if (!file.LoadFromText(vantorel::JoinLinesCrLf(bytes))) return 0;
  CheckProgram(grid);
  const std::string written = file.ProgramText();
  vantorel::TExtStrGr again;
  file.Grid = &again;
  file.LoadFromText(written);
  CheckProgram(again);
  return 0;
}
