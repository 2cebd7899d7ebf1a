// SPDX-License-Identifier: GPL-3.0-or-later
#include "timing/TimingDiagram.h"

namespace vantorel {
namespace {

TPinSample SampleOf(const TStrGrLine &step, int pin, bool routed) {
  TPinSample sample;
  const TPinsData *cell = step.GetPin(pin - 1);
  if (cell == nullptr) return sample;
  sample.Mode = step.GetPinMode(pin);
  if (sample.Mode == ModeOut) {
    sample.Driven = cell->Stimulus;
  } else {
    sample.Expected = cell->Expected;
    sample.PullUp = cell->PullUp == Level1;
  }
  sample.Result = cell->Result;
  sample.Verdict = PinVerdict(step, pin, routed);
  return sample;
}

}  // namespace

bool TTimeline::HasResults() const {
  for (const TPinTimeline &pin : Pins) {
    for (const TPinSample &sample : pin.Samples) {
      if (sample.Result != LevelX) return true;
    }
  }
  return false;
}

TTimeline BuildTimeline(const TExtStrGr &grid, const std::vector<bool> &routed) {
  TTimeline timeline;
  if (!grid.Initialized) return timeline;
  timeline.PackageName = grid.PackageName;
  timeline.Description = grid.Description;

  std::vector<const TStrGrLine *> steps;
  bool configSeen = false;
  for (const auto &line : grid.Lines) {
    if (line->Kind == KindConfig) {
      configSeen = true;
      continue;
    }
    steps.push_back(line.get());
    timeline.Steps.push_back({line->Number, configSeen});
    configSeen = false;
  }

  const int pinCount = grid.PinCount();
  timeline.Pins.resize(pinCount);
  for (int pin = 1; pin <= pinCount; ++pin) {
    TPinTimeline &row = timeline.Pins[pin - 1];
    row.Pin = pin;
    row.Name = grid.GetPinName(pin);
    const bool hasBit = pin > static_cast<int>(routed.size()) || routed[pin - 1];
    row.Samples.reserve(steps.size());
    for (const TStrGrLine *step : steps) row.Samples.push_back(SampleOf(*step, pin, hasBit));
  }
  return timeline;
}

}  // namespace vantorel
