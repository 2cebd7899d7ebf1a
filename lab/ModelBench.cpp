// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/ModelBench.h"

#include "device/DeviceZelkovarUnit.h"
#include "sim/Socket.h"
#include "sim/TesterEngine.h"

namespace vantorel::lab {
namespace {

void PlaceFault(sim::TSocket &socket, const TFault &fault) {
  switch (fault.kind) {
    case TFault::TKind::None:
      break;
    case TFault::TKind::StuckAt0:
    case TFault::TKind::StuckAt1:
      socket.SetStuck(fault.pin, fault.kind == TFault::TKind::StuckAt1);
      break;
    case TFault::TKind::Open:
      socket.SetOpen(fault.pin);
      break;
    case TFault::TKind::Short:
      socket.SetShort(fault.pin, fault.otherPin);
      break;
  }
}

}  // namespace

std::optional<sim::TPackage> VirtualTesterPackage(const std::string &tablePath,
                                                  const std::string &packageName,
                                                  std::string &error) {
  auto packages = sim::LoadDevicePackages(tablePath, sim::kDefaultTesterName, error);
  if (!packages) return std::nullopt;
  for (sim::TPackage &package : *packages)
    if (package.name == packageName) return std::move(package);
  error = "the virtual tester has no package \"" + packageName + "\" in " + tablePath;
  return std::nullopt;
}

TModelBench::TModelBench(const sim::TChipModel &chip, sim::TPackage package)
    : chip_(&chip), package_(std::move(package)) {}

TStepBits TModelBench::BitsFor(const TExtStrGr &grid) const {
  return TStepBits(package_.route, grid.PinCount(), BitStringLength(package_.pinCount));
}

std::vector<int> TModelBench::Run(TExtStrGr &grid, const TFault &fault) const {
  const TStepBits bits = BitsFor(grid);
  sim::TSocket socket(*chip_, package_.pinCount, package_.route);
  PlaceFault(socket, fault);
  std::vector<int> read;
  bool stopped = false;
  for (int col = kFirstLineColumn; col < grid.ColCount(); ++col) {
    TStrGrLine *line = grid.GetLine(col);
    if (line == nullptr) break;
    if (stopped) {
      // Steps the run did not reach keep no earlier result.
      if (line->Kind == KindStep) bits.StoreResults(*line, std::string());
      continue;
    }
    if (line->Kind == KindConfig) {
      socket.SetDirections(bits.DirectionBits(*line));
      TStrGrLine *next = col + 1 < grid.ColCount() ? grid.GetLine(col + 1) : nullptr;
      stopped = next == nullptr || next->Kind != KindStep;
      if (stopped) continue;
      line = next;
      ++col;
    }
    socket.SetLevels(bits.LevelBits(*line));
    bits.StoreResults(*line, socket.ReadPins());
    read.push_back(line->Number);
  }
  return read;
}

std::vector<int> MismatchedPins(const TStrGrLine &step, const TStepBits &bits, int pinCount) {
  std::vector<int> pins;
  for (int pin = 1; pin <= pinCount; ++pin)
    if (PinVerdict(step, pin, bits.BitOfPin(pin - 1) >= 0) == TPinVerdict::Mismatch)
      pins.push_back(pin);
  return pins;
}

}  // namespace vantorel::lab
