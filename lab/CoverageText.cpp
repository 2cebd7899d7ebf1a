// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/CoverageText.h"

#include <array>
#include <map>

namespace vantorel::lab {
namespace {

using THintKind = TMissHint::TKind;

// One phrase in both languages. Placeholders: {p} "pin 3 (Y1)", {P} "3 (Y1)", {Q} the other
// pin's "4 (A2)", {l} a level, {g} the good level, {s} a step number.
using TPhrase = std::array<const char *, 2>;

constexpr TPhrase kStuckAt0 = {"{p} stuck at 0", "вывод {P}: залипание в 0"};
constexpr TPhrase kStuckAt1 = {"{p} stuck at 1", "вывод {P}: залипание в 1"};
constexpr TPhrase kOpen = {"{p} open", "вывод {P}: обрыв"};
constexpr TPhrase kShort = {"pins {P} and {Q} shorted", "выводы {P} и {Q}: замыкание"};

constexpr TPhrase kNeverDriven = {"no step drives {p} to {l}",
                                  "ни один шаг не подаёт {l} на вывод {P}"};
constexpr TPhrase kDrivenWithoutEffect = {
    "no step drives {p} to {l} with its effect read",
    "ни один шаг, подающий {l} на вывод {P}, не проверяет, к чему это приводит"};
constexpr TPhrase kNeverReadAt = {"{p} is never read at {l}",
                                  "вывод {P} ни разу не проверяется на {l}"};
constexpr TPhrase kOpenNeverShows = {
    "{p} is never read at 1 without a pull-up nor at 0 with one",
    "вывод {P} ни разу не проверяется на 1 без подтягивающего резистора или на 0 с ним"};
constexpr TPhrase kNeverApart = {"no step drives or reads pins {P} and {Q} at different levels",
                                 "ни один шаг не ставит выводы {P} и {Q} на разные уровни"};
constexpr TPhrase kApartWithoutEffect = {
    "no step that has pins {P} and {Q} at different levels reads the effect of their short",
    "ни один шаг с разными уровнями на выводах {P} и {Q} не проверяет, к чему приводит их "
    "замыкание"};
constexpr TPhrase kUnchecked = {
    "step {s} would read {l} instead of {g} on {p}, but does not check that pin",
    "шаг {s} прочитал бы на выводе {P} {l} вместо {g}, но этот вывод в нём не проверяется"};

constexpr TPhrase kStep = {"step {s}: ", "шаг {s}: "};
constexpr TPhrase kNeverRun = {"step {s} is never run", "шаг {s} не выполняется"};
constexpr TPhrase kDrivenRead = {"{p} driven {g}, read {l}",
                                 "вывод {P}: подано {g}, прочитано {l}"};
constexpr TPhrase kExpectedRead = {"{p} expected {g}, read {l}",
                                   "вывод {P}: ожидалось {g}, прочитано {l}"};

// {k} the program's package, {n} the chip, {c} its pins, {m} the package's pins, {d} detail.
constexpr TPhrase kNoPackage = {
    "{d}", "виртуальный тестер не знает корпуса {k} программы, оценить её нельзя"};
constexpr TPhrase kChipTooLarge = {
    "the chip {n} has {c} pins, the program's package {k} {m}",
    "у микросхемы {n} {c} выводов, а в корпусе {k} программы {m}: она в нём не помещается"};

// "3 (Y1)", or "3" for a pin without a name.
std::string PinText(int pin, const std::string &name) {
  return std::to_string(pin) + (name.empty() ? "" : " (" + name + ")");
}

struct TFill {
  std::string pin;  // PinText of the pin
  std::string other;
  TLevel level = LevelX;
  TLevel good = LevelX;
  int step = 0;
  std::map<char, std::string> more;  // any other placeholder
};

std::string Say(const TPhrase &phrase, TLanguage language, const TFill &fill) {
  const std::map<char, std::string> values = {
      {'p', (language == TLanguage::English ? "pin " : "вывод ") + fill.pin},
      {'P', fill.pin},
      {'Q', fill.other},
      {'l', LevelText(fill.level)},
      {'g', LevelText(fill.good)},
      {'s', std::to_string(fill.step)},
  };
  std::map<char, std::string> all = fill.more;
  all.insert(values.begin(), values.end());
  const std::string text = phrase[static_cast<std::size_t>(language)];
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
      if (const auto value = all.find(text[i + 1]); value != all.end()) {
        out += value->second;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string ChipPin(const sim::TChipModel &chip, int pin) {
  return PinText(pin, pin >= 1 && pin <= chip.PinCount() ? chip.Pin(pin).name : std::string());
}

const TPhrase &HintPhrase(THintKind kind) {
  switch (kind) {
    case THintKind::NeverDriven:
      return kNeverDriven;
    case THintKind::DrivenWithoutEffect:
      return kDrivenWithoutEffect;
    case THintKind::NeverReadAt:
      return kNeverReadAt;
    case THintKind::OpenNeverShows:
      return kOpenNeverShows;
    case THintKind::NeverApart:
      return kNeverApart;
    case THintKind::ApartWithoutEffect:
      return kApartWithoutEffect;
    case THintKind::Unchecked:
      break;
  }
  return kUnchecked;
}

const TPhrase &FaultPhrase(TFault::TKind kind) {
  switch (kind) {
    case TFault::TKind::StuckAt0:
      return kStuckAt0;
    case TFault::TKind::StuckAt1:
      return kStuckAt1;
    case TFault::TKind::Open:
      return kOpen;
    case TFault::TKind::Short:
    case TFault::TKind::None:
      break;
  }
  return kShort;
}

}  // namespace

std::string FaultText(const TFault &fault, const sim::TChipModel &chip, TLanguage language) {
  return Say(FaultPhrase(fault.kind), language,
             {ChipPin(chip, fault.pin), ChipPin(chip, fault.otherPin)});
}

std::string HintText(const TMissHint &hint, const sim::TChipModel &chip, TLanguage language) {
  return Say(HintPhrase(hint.kind), language,
             {ChipPin(chip, hint.pin), ChipPin(chip, hint.otherPin), hint.level, hint.goodLevel,
              hint.step});
}

std::string DisagreementText(const TStepDisagreement &disagreement, const TExtStrGr &grid,
                             TLanguage language) {
  if (!disagreement.read) return Say(kNeverRun, language, {.step = disagreement.step});
  std::string text = Say(kStep, language, {.step = disagreement.step});
  for (std::size_t i = 0; i < disagreement.pins.size(); ++i) {
    const TPinDisagreement &pin = disagreement.pins[i];
    text += i == 0 ? "" : "; ";
    text += Say(
        pin.driven ? kDrivenRead : kExpectedRead, language,
        {.pin = PinText(pin.pin, grid.GetPinName(pin.pin)), .level = pin.read, .good = pin.given});
  }
  return text;
}

std::string BenchProblemText(const TBenchProblem &problem, const TExtStrGr &grid,
                             const sim::TChipModel &chip, TLanguage language) {
  const bool noPackage = problem.kind == TBenchProblem::TKind::NoPackage;
  TFill fill;
  fill.more = {{'k', grid.PackageName},
               {'n', chip.Name()},
               {'c', std::to_string(chip.PinCount())},
               {'m', std::to_string(grid.PinCount())},
               {'d', problem.detail}};
  return Say(noPackage ? kNoPackage : kChipTooLarge, language, fill);
}

std::string PercentText(int detected, int total) {
  if (total <= 0) return "-";
  const long long tenths = 1000LL * detected / total;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace vantorel::lab
