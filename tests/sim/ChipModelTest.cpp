// Chip descriptions against their truth tables and sequences, and the description parser.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "sim/ChipModel.h"
#include "tests/sim/SimTestSupport.h"
#include "tests/support/Printable.h"

namespace vantorel::sim {
namespace {

using test::LoadChip;
using TLevels = std::map<int, bool>;      // input pin -> level
using TExpected = std::map<int, TDrive>;  // output pin -> what it drives

TDrive Totem(bool level) {
  return level ? TDrive::High : TDrive::Low;
}
TDrive OpenCollector(bool level) {
  return level ? TDrive::None : TDrive::Low;
}

// Pins 1..n at the given levels; pins not named stay 1, as open TTL inputs do.
std::vector<uint8_t> PinVector(int pinCount, const TLevels &levels) {
  std::vector<uint8_t> v(pinCount, 1);
  for (auto [pin, level] : levels) v[pin - 1] = level;
  return v;
}

// ---- Combinational chips: every input combination against a reference written from the
// data sheet's pinout, independent of the description files.

struct TCombCase {
  std::string chip;
  std::vector<int> inputs;
  std::function<TExpected(const TLevels &)> reference;
};

void PrintTo(const TCombCase &c, std::ostream *out) {
  *out << c.chip;
}

// The 7400 pinout: gates (1,2)->3, (4,5)->6, (9,10)->8, (12,13)->11.
TCombCase Quad(std::string chip, std::function<bool(bool, bool)> op,
               TDrive (*drive)(bool) = Totem) {
  return {chip, {1, 2, 4, 5, 9, 10, 12, 13}, [op, drive](const TLevels &p) {
            return TExpected{{3, drive(op(p.at(1), p.at(2)))},
                             {6, drive(op(p.at(4), p.at(5)))},
                             {8, drive(op(p.at(9), p.at(10)))},
                             {11, drive(op(p.at(12), p.at(13)))}};
          }};
}

std::vector<TCombCase> CombinationalCases() {
  auto nand = [](bool a, bool b) { return !(a && b); };
  auto nor = [](bool a, bool b) { return !(a || b); };
  return {
      Quad("7400", nand),
      Quad("7403", nand, OpenCollector),
      Quad("7408", [](bool a, bool b) { return a && b; }),
      Quad("7432", [](bool a, bool b) { return a || b; }),
      Quad("7486", [](bool a, bool b) { return a != b; }),
      {"7402",
       {2, 3, 5, 6, 8, 9, 11, 12},
       [nor](const TLevels &p) {
         return TExpected{{1, Totem(nor(p.at(2), p.at(3)))},
                          {4, Totem(nor(p.at(5), p.at(6)))},
                          {10, Totem(nor(p.at(8), p.at(9)))},
                          {13, Totem(nor(p.at(11), p.at(12)))}};
       }},
      {"7404",
       {1, 3, 5, 9, 11, 13},
       [](const TLevels &p) {
         return TExpected{{2, Totem(!p.at(1))}, {4, Totem(!p.at(3))},   {6, Totem(!p.at(5))},
                          {8, Totem(!p.at(9))}, {10, Totem(!p.at(11))}, {12, Totem(!p.at(13))}};
       }},
      {"7410",
       {1, 2, 13, 3, 4, 5, 9, 10, 11},
       [](const TLevels &p) {
         return TExpected{{12, Totem(!(p.at(1) && p.at(2) && p.at(13)))},
                          {6, Totem(!(p.at(3) && p.at(4) && p.at(5)))},
                          {8, Totem(!(p.at(9) && p.at(10) && p.at(11)))}};
       }},
      {"74138",
       {1, 2, 3, 4, 5, 6},
       [](const TLevels &p) {
         bool enabled = p.at(6) && !p.at(4) && !p.at(5);
         int selected = p.at(1) + 2 * p.at(2) + 4 * p.at(3);
         const int outputPin[8] = {15, 14, 13, 12, 11, 10, 9, 7};
         TExpected e;
         for (int y = 0; y < 8; ++y) e[outputPin[y]] = Totem(!(enabled && selected == y));
         return e;
       }},
      {"74151",
       {4, 3, 2, 1, 15, 14, 13, 12, 11, 10, 9, 7},
       [](const TLevels &p) {
         const int dataPin[8] = {4, 3, 2, 1, 15, 14, 13, 12};
         int selected = p.at(11) + 2 * p.at(10) + 4 * p.at(9);
         bool y = !p.at(7) && p.at(dataPin[selected]);
         return TExpected{{5, Totem(y)}, {6, Totem(!y)}};
       }},
      {"74153",
       {14, 2, 1, 6, 5, 4, 3, 15, 10, 11, 12, 13},
       [](const TLevels &p) {
         int selected = p.at(14) + 2 * p.at(2);
         const int data1[4] = {6, 5, 4, 3}, data2[4] = {10, 11, 12, 13};
         return TExpected{{7, Totem(!p.at(1) && p.at(data1[selected]))},
                          {9, Totem(!p.at(15) && p.at(data2[selected]))}};
       }},
  };
}

class CombinationalChip : public testing::TestWithParam<TCombCase> {};

TEST_P(CombinationalChip, MatchesItsTruthTableForEveryInputCombination) {
  const TCombCase &c = GetParam();
  std::optional<TChipModel> model = LoadChip(c.chip);
  ASSERT_TRUE(model);

  // The description's pin kinds agree with the data sheet.
  std::set<int> inputs, outputs;
  for (int p = 1; p <= model->PinCount(); ++p) {
    TPinKind kind = model->Pin(p).kind;
    if (kind == TPinKind::Input) inputs.insert(p);
    if (kind == TPinKind::Output || kind == TPinKind::OpenCollector) outputs.insert(p);
  }
  EXPECT_EQ(inputs, std::set<int>(c.inputs.begin(), c.inputs.end()));
  TLevels allHigh;
  for (int pin : c.inputs) allHigh[pin] = true;
  std::set<int> referenceOutputs;
  for (const auto &entry : c.reference(allHigh)) referenceOutputs.insert(entry.first);
  EXPECT_EQ(outputs, referenceOutputs);

  TChip chip(*model);
  for (uint32_t mask = 0; mask < (1u << c.inputs.size()); ++mask) {
    TLevels levels;
    for (size_t i = 0; i < c.inputs.size(); ++i) levels[c.inputs[i]] = (mask >> i) & 1;
    ASSERT_TRUE(chip.Update(PinVector(model->PinCount(), levels), true));
    for (auto [pin, drive] : c.reference(levels))
      ASSERT_EQ(chip.Drive(pin), drive) << c.chip << " pin " << pin << ", input mask " << mask;
  }
}

INSTANTIATE_TEST_SUITE_P(Library, CombinationalChip, testing::ValuesIn(CombinationalCases()),
                         [](const testing::TestParamInfo<TCombCase> &param) {
                           return "chip" + param.param.chip;
                         });

// ---- Sequential chips: a chip stepped through input pictures, outputs checked at each step.

struct TStep {
  TLevels inputs;   // changes from the previous step
  TLevels outputs;  // expected levels
  bool powered = true;
};

void RunSequence(const std::string &name, const std::vector<TStep> &steps,
                 const TLevels &start = {}) {
  std::optional<TChipModel> model = LoadChip(name);
  ASSERT_TRUE(model);
  TChip chip(*model);
  TLevels levels = start;
  for (size_t i = 0; i < steps.size(); ++i) {
    for (auto [pin, level] : steps[i].inputs) levels[pin] = level;
    ASSERT_TRUE(chip.Update(PinVector(model->PinCount(), levels), steps[i].powered));
    for (auto [pin, level] : steps[i].outputs)
      EXPECT_EQ(chip.Drive(pin), Totem(level)) << name << " step " << i << " pin " << pin;
  }
}

// Pins of one 7474 flip-flop.
struct TFlipFlopPins {
  int clr, d, clk, pr, q, qn;
};

void PrintTo(const TFlipFlopPins &p, std::ostream *out) {
  *out << "Q on pin " << p.q;
}

class FlipFlop7474 : public testing::TestWithParam<TFlipFlopPins> {};

TEST_P(FlipFlop7474, StoresOnRisingClockWithAsynchronousPresetAndClear) {
  const TFlipFlopPins f = GetParam();
  auto q = [&](bool qv, bool qnv) { return TLevels{{f.q, qv}, {f.qn, qnv}}; };
  RunSequence("7474", {
                          {{{f.clr, 1}, {f.pr, 1}, {f.d, 1}, {f.clk, 0}}, q(0, 1)},  // power-up: 0
                          {{{f.clk, 1}}, q(1, 0)},                       // rise stores 1
                          {{{f.d, 0}}, q(1, 0)},                         // D alone: nothing
                          {{{f.clk, 0}}, q(1, 0)},                       // fall: nothing
                          {{{f.clk, 1}}, q(0, 1)},                       // rise stores 0
                          {{{f.pr, 0}}, q(1, 0)},                        // preset at once
                          {{{f.pr, 1}, {f.clr, 0}}, q(0, 1)},            // clear at once
                          {{{f.pr, 0}}, q(1, 1)},                        // both: Q = QN = 1
                          {{{f.pr, 1}, {f.clk, 0}, {f.d, 1}}, q(0, 1)},  // clear held
                          {{{f.clk, 1}}, q(0, 1)},                       // clear beats edge
                          {{{f.clr, 1}, {f.clk, 0}}, q(0, 1)},
                          {{{f.clk, 1}}, q(1, 0)},
                          {{}, {}, false},  // power lost
                          {{}, q(0, 1)},    // back with power-up value; CLK high is no edge
                      });
}

INSTANTIATE_TEST_SUITE_P(BothHalves, FlipFlop7474,
                         testing::Values(TFlipFlopPins{1, 2, 3, 4, 5, 6},
                                         TFlipFlopPins{13, 12, 11, 10, 9, 8}));

TEST(Counter7493, RipplesThroughTheStagesOnFallingEdgesAndResets) {
  constexpr int kCkA = 14, kCkB = 1, kR01 = 2, kR02 = 3, kQA = 12, kQB = 9, kQC = 8, kQD = 11;
  std::vector<TStep> steps;
  steps.push_back(
      {{{kR01, 1}, {kR02, 1}, {kCkA, 1}, {kCkB, 1}}, {{kQA, 0}, {kQB, 0}, {kQC, 0}, {kQD, 0}}});
  steps.push_back({{{kR01, 0}}, {}});
  // CKB counts QB..QD modulo 8; a rise changes nothing.
  for (int count = 1; count <= 9; ++count) {
    int v = count % 8;
    steps.push_back(
        {{{kCkB, 0}}, {{kQB, v & 1}, {kQC, (v >> 1) & 1}, {kQD, (v >> 2) & 1}, {kQA, 0}}});
    steps.push_back({{{kCkB, 1}}, {{kQB, v & 1}, {kQC, (v >> 1) & 1}, {kQD, (v >> 2) & 1}}});
  }
  // CKA toggles QA alone.
  steps.push_back({{{kCkA, 0}}, {{kQA, 1}, {kQB, 1}}});
  steps.push_back({{{kCkA, 1}}, {{kQA, 1}}});
  // One reset input is not enough; both clear every stage, and the falls they cause inside
  // the chip do not count on.
  steps.push_back({{{kR02, 0}, {kR01, 1}}, {{kQA, 1}, {kQB, 1}}});
  steps.push_back({{{kR02, 1}}, {{kQA, 0}, {kQB, 0}, {kQC, 0}, {kQD, 0}}});
  RunSequence("7493", steps);
}

TEST(Counter74161, CountsLoadsHoldsAndClears) {
  constexpr int kClr = 1, kClk = 2, kEnp = 7, kLoad = 9, kEnt = 10, kRco = 15;
  const int data[4] = {3, 4, 5, 6}, q[4] = {14, 13, 12, 11};
  auto value = [&](int v, std::optional<bool> rco = {}) {
    TLevels out;
    for (int i = 0; i < 4; ++i) out[q[i]] = (v >> i) & 1;
    if (rco) out[kRco] = *rco;
    return out;
  };
  std::vector<TStep> steps;
  steps.push_back({{{kClr, 0}, {kClk, 0}, {kLoad, 1}, {kEnp, 1}, {kEnt, 1}}, value(0, false)});
  steps.push_back({{{kClr, 1}}, value(0)});
  for (int count = 1; count <= 17; ++count) {
    steps.push_back({{{kClk, 1}}, value(count % 16, count % 16 == 15)});
    steps.push_back({{{kClk, 0}}, value(count % 16)});
  }
  // Load 10 (binary 1010) on the next rise.
  steps.push_back({{{kLoad, 0}, {data[0], 0}, {data[1], 1}, {data[2], 0}, {data[3], 1}}, value(1)});
  steps.push_back({{{kClk, 1}}, value(10)});
  steps.push_back({{{kClk, 0}, {kLoad, 1}, {kEnp, 0}}, value(10)});
  steps.push_back({{{kClk, 1}}, value(10)});  // ENP low holds
  steps.push_back({{{kClk, 0}, {kEnp, 1}}, value(10)});
  steps.push_back({{{kClk, 1}}, value(11)});
  steps.push_back({{{kClr, 0}}, value(0)});  // without a clock
  RunSequence("74161", steps);
}

// ---- The description parser.

struct TParseErrorCase {
  std::string text;
  std::string error;  // expected part of the message
};

void PrintTo(const TParseErrorCase &c, std::ostream *out) {
  *out << vantorel::test::Printable(c.text);
}

class ChipParseError : public testing::TestWithParam<TParseErrorCase> {};

TEST_P(ChipParseError, IsRefusedWithItsLine) {
  std::string error;
  EXPECT_FALSE(TChipModel::Parse(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

const char kHead[] = "chip X\npins 4\nvcc 4\ngnd 3\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ChipParseError,
    testing::Values(
        TParseErrorCase{"", "no \"chip\" line"},
        TParseErrorCase{"chip X\ninput 1 A\n", "line 2: \"pins\" must come before"},
        TParseErrorCase{"chip X\npins 4\nvcc 4\n", "needs a \"vcc\" and a \"gnd\""},
        TParseErrorCase{"chip X\npins 0\n", "line 2: \"pins\" takes a count"},
        TParseErrorCase{std::string(kHead) + "input 5 A\n", "line 5: pin number \"5\""},
        TParseErrorCase{std::string(kHead) + "input 4 A\n", "line 5: pin 4 declared twice"},
        TParseErrorCase{std::string(kHead) + "input 1 A\ninput 2 A\n",
                        "line 6: name \"A\" used twice"},
        TParseErrorCase{std::string(kHead) + "output 1 Y = B\n", "unknown signal \"B\""},
        TParseErrorCase{std::string(kHead) + "input 1 A\noutput 2 Y = !(A\n", "missing \")\""},
        TParseErrorCase{std::string(kHead) + "input 1 A\noutput 2 Y = A A\n", "unexpected \"A\""},
        TParseErrorCase{std::string(kHead) + "input 1 A\noutput 2 Y =\n", "expected a signal"},
        TParseErrorCase{std::string(kHead) + "input 1 A\non rise A : A = 1\n",
                        "\"A\" is not a memory bit"},
        TParseErrorCase{std::string(kHead) + "state S\non edge S : S = 1\n",
                        "\"rise\" or \"fall\""},
        TParseErrorCase{std::string(kHead) + "state S = 2\n", "starts as 0 or 1"},
        TParseErrorCase{
            std::string(kHead) + "input 1 A\noutput 2 Y = " + std::string(40, '!') + "A\n",
            "nested too deeply"},
        TParseErrorCase{std::string(kHead) + "flipflop 1\n",
                        "line 5: unknown keyword \"flipflop\""}));

TEST(ChipParse, ReadsPinsCommentsAndPrecedence) {
  std::string error;
  std::optional<TChipModel> model = TChipModel::Parse(
      "# a comment line\n"
      "chip T   # trailing comment\n"
      "title Test chip\n"
      "pins 5\n"
      "vcc 5\n"
      "gnd 4\n"
      "input 1 A\n"
      "input 2 B\n"
      "output 3 Y = A | !A & B ^ 1\n",  // A | ((!A & B) ^ 1)
      error);
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(model->Name(), "T");
  EXPECT_EQ(model->Title(), "Test chip");
  EXPECT_EQ(model->Pin(3).kind, TPinKind::Output);
  TChip chip(*model);
  const std::pair<std::vector<uint8_t>, TDrive> table[] = {
      {{0, 0, 0, 0, 0}, TDrive::High},  // (0 & 0) ^ 1 = 1
      {{0, 1, 0, 0, 0}, TDrive::Low},   // (1 & 1) ^ 1 = 0
      {{1, 1, 0, 0, 0}, TDrive::High},
  };
  for (const auto &[inputs, drive] : table) {
    chip.Update(inputs, true);
    EXPECT_EQ(chip.Drive(3), drive);
  }
}

TEST(ChipParse, LoadRefusesAFileDescribingAnotherChipOrAPathLikeName) {
  std::string error;
  EXPECT_FALSE(TChipModel::Load(FindDataPath("chips/"), "../chips/7400", error));
  EXPECT_NE(error.find("not a chip name"), std::string::npos);
  EXPECT_FALSE(TChipModel::Load(FindDataPath("chips/"), "9999", error));
  EXPECT_NE(error.find("no chip description"), std::string::npos);
}

TEST(ChipRules, AnOscillatingDescriptionStopsAndSaysSo) {
  std::string error;
  std::optional<TChipModel> model =
      TChipModel::Parse("chip O\npins 2\nvcc 2\ngnd 1\nstate S\nwhen 1 : S = !S\n", error);
  ASSERT_TRUE(model) << error;
  TChip chip(*model);
  EXPECT_FALSE(chip.Update({0, 1}, true));
}

}  // namespace
}  // namespace vantorel::sim
