// Chip descriptions against their truth tables and sequences, and the description parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// An output that actively drives both levels, so a high is a real High and not an idle pin.
TDrive Totem(bool level) {
  return level ? TDrive::High : TDrive::Low;
}
// An output that can pull low but not drive high. For a logical 1 the expected drive is None, so a
// description using the wrong output kind fails even where the logic agrees.
TDrive OpenCollector(bool level) {
  return level ? TDrive::None : TDrive::Low;
}

// Pins 1..n at the given levels; pins not named stay 1, as open TTL inputs do.
std::vector<uint8_t> PinVector(int pinCount, const TLevels &levels) {
  // Pins count from 1 and the vector from 0, hence pin - 1 below. The supply pins get 1 here like
  // every unnamed pin; whether the chip has power is a separate argument of Update.
  std::vector<uint8_t> v(pinCount, 1);
  for (auto [pin, level] : levels) v[pin - 1] = level;
  return v;
}

// ---- Combinational chips: every input combination against a reference written from the
// data sheet's pinout, independent of the description files.

struct TCombCase {
  std::string chip;
  // The position in this list is the bit number in the test's input mask, so a failing mask is
  // decoded with it. As a set, the list also has to equal the input pins of the description.
  std::vector<int> inputs;
  // Has to return an entry for every output pin whatever the levels are, because the test takes
  // the set of output pins from the keys of one result.
  std::function<TExpected(const TLevels &)> reference;
};

// googletest finds this by argument-dependent lookup and prints the chip's name instead of the raw
// bytes of the struct.
void PrintTo(const TCombCase &c, std::ostream *out) {
  *out << c.chip;
}

// Independent gates: each entry is a gate's input pins, then its output pin.
using TGateLayout = std::vector<std::vector<int>>;
const TGateLayout kQuad00 = {{1, 2, 3}, {4, 5, 6}, {9, 10, 8}, {12, 13, 11}};  // 7400
// The output comes first on this pinout, so the first gate has its inputs on pins 2 and 3 and
// drives pin 1.
const TGateLayout kQuad01 = {{2, 3, 1}, {5, 6, 4}, {8, 9, 10}, {11, 12, 13}};  // 7401, 7402
const TGateLayout kQuad266 = {{1, 2, 3}, {5, 6, 4}, {8, 9, 10}, {12, 13, 11}};
// The first gate has pins on both sides of the package: inputs 1, 2 and 13, output 12.
const TGateLayout kTriple10 = {{1, 2, 13, 12}, {3, 4, 5, 6}, {9, 10, 11, 8}};
const TGateLayout kDual20 = {{1, 2, 4, 5, 6}, {9, 10, 12, 13, 8}};
// On the right-hand side the input has the higher pin number, so the fourth gate reads pin 9 and
// drives pin 8.
const TGateLayout kHex04 = {{1, 2}, {3, 4}, {5, 6}, {9, 8}, {11, 10}, {13, 12}};
const TGateLayout kSingle30 = {{1, 2, 3, 4, 5, 6, 11, 12, 8}};

using TGateOp = std::function<bool(const std::vector<bool> &)>;
const TGateOp kAnd = [](const std::vector<bool> &in) {
  return std::all_of(in.begin(), in.end(), [](bool v) { return v; });
};
// Built on kAnd, so like it this works for any number of inputs and serves the two-, three-, four-
// and eight-input gates.
const TGateOp kNand = [](const std::vector<bool> &in) { return !kAnd(in); };
const TGateOp kOr = [](const std::vector<bool> &in) {
  return std::any_of(in.begin(), in.end(), [](bool v) { return v; });
};
const TGateOp kNor = [](const std::vector<bool> &in) { return !kOr(in); };
// Looks at the first two inputs alone, so it fits just layouts with two-input gates; a third input
// would be ignored silently.
const TGateOp kXor = [](const std::vector<bool> &in) { return in[0] != in[1]; };
const TGateOp kXnor = [](const std::vector<bool> &in) { return in[0] == in[1]; };
const TGateOp kBuffer = [](const std::vector<bool> &in) { return in[0]; };
const TGateOp kInvert = [](const std::vector<bool> &in) { return !in[0]; };

// Turns a layout into a test case: the same operation for every gate, with drive choosing how the
// logical result appears on the pin.
TCombCase Gates(std::string chip, const TGateLayout &layout, TGateOp op,
                TDrive (*drive)(bool) = Totem) {
  std::vector<int> inputs;
  // The range stops one before the end because a gate's last entry is its output. For the 7400
  // this gives 1, 2, 4, 5, 9, 10, 12, 13.
  for (const auto &gate : layout) inputs.insert(inputs.end(), gate.begin(), gate.end() - 1);
  // Captures by value, since the returned function is called long after the parameters of Gates
  // are gone.
  return {chip, inputs, [layout, op, drive](const TLevels &p) {
            TExpected e;
            for (const auto &gate : layout) {
              std::vector<bool> in;
              for (size_t i = 0; i + 1 < gate.size(); ++i) in.push_back(p.at(gate[i]));
              e[gate.back()] = drive(op(in));
            }
            return e;
          }};
}

// A number from pins, the first pin its least significant bit.
int Value(const TLevels &p, std::initializer_list<int> pins) {
  // With pins 7 and 2 high, the list {7, 1, 2, 6} gives 1 + 4 = 5. The at() throws for a pin
  // missing from the levels, so a reference cannot read a pin that its input list leaves out.
  int value = 0, bit = 0;
  for (int pin : pins) value |= p.at(pin) << bit++;
  return value;
}

// The data sheets' seven-segment glyphs, segments a..g, for the codes 0 to 15.
const char *const kSegments[16] = {"abcdef", "bc",   "abdeg",   "abcdg", "bcfg", "acdfg",
                                   "cdefg",  "abc",  "abcdefg", "abcfg", "deg",  "cdg",
                                   "bfg",    "adfg", "defg",    ""};

TCombCase SevenSegment(std::string chip, bool activeLow) {
  return {chip, {7, 1, 2, 6, 3, 4, 5}, [activeLow](const TLevels &p) {
            const int code = Value(p, {7, 1, 2, 6});
            // All three controls are active low, so the flags are true when the pin is 0.
            const bool lampTest = !p.at(3), blank = !p.at(4), rippleBlank = !p.at(5);
            const std::pair<char, int> segmentPin[] = {{'a', 13}, {'b', 12}, {'c', 11}, {'d', 10},
                                                       {'e', 9},  {'f', 15}, {'g', 14}};
            TExpected e;
            for (auto [segment, pin] : segmentPin) {
              // Code 1 lights segments b and c, which are pins 12 and 11.
              bool lit = std::string(kSegments[code]).find(segment) != std::string::npos;
              // The order of these three lines is the priority: blanking comes last and beats the
              // lamp test, which in turn beats ripple blanking. Ripple blanking affects the digit
              // 0 alone.
              if (rippleBlank && code == 0) lit = false;
              if (lampTest) lit = true;
              if (blank) lit = false;
              // For the active-low chip a lit segment is pulled low and a dark one is left
              // undriven; for the other chip a lit segment is driven high.
              e[pin] = activeLow ? OpenCollector(!lit) : Totem(lit);
            }
            return e;
          }};
}

TCombCase DualDecoder155(std::string chip, TDrive (*drive)(bool)) {
  return {chip, {13, 3, 1, 2, 15, 14}, [drive](const TLevels &p) {
            // Both halves share the two select pins, and just their enables are separate.
            const int selected = Value(p, {13, 3});
            // The enables differ: the first half needs pin 1 high and pin 2 low, the second needs
            // both of its pins low.
            const bool on1 = p.at(1) && !p.at(2), on2 = !p.at(15) && !p.at(14);
            // Selecting 2 picks pin 5 in the first half and pin 11 in the second.
            const int out1[4] = {7, 6, 5, 4}, out2[4] = {9, 10, 11, 12};
            TExpected e;
            for (int y = 0; y < 4; ++y) {
              // The selected output of an enabled half goes low and the others stay inactive,
              // which is High or None depending on drive.
              e[out1[y]] = drive(!(on1 && selected == y));
              e[out2[y]] = drive(!(on2 && selected == y));
            }
            return e;
          }};
}

TCombCase Mux157(std::string chip, bool inverting) {
  return {chip, {1, 15, 2, 3, 5, 6, 11, 10, 14, 13}, [inverting](const TLevels &p) {
            const int pins[4][3] = {{2, 3, 4}, {5, 6, 7}, {11, 10, 9}, {14, 13, 12}};
            TExpected e;
            for (const auto &q : pins) {
              // A high on pin 1 picks the second input of each channel, and a high on pin 15
              // forces y to 0. The inversion follows the strobe, so a disabled inverting chip
              // drives its outputs high.
              bool y = !p.at(15) && p.at(p.at(1) ? q[1] : q[0]);
              e[q[2]] = Totem(inverting ? !y : y);
            }
            return e;
          }};
}

// Adder pins in the order A1 B1 A2 B2 A3 B3 A4 B4 C0 S1 S2 S3 S4 C4.
TCombCase Adder(std::string chip, std::array<int, 14> pin) {
  // The first nine entries are the inputs, A1 to B4 and the carry in; the remaining five are the
  // outputs.
  return {chip, std::vector<int>(pin.begin(), pin.begin() + 9), [pin](const TLevels &p) {
            int a = Value(p, {pin[0], pin[2], pin[4], pin[6]});
            int b = Value(p, {pin[1], pin[3], pin[5], pin[7]});
            // At most 15 + 15 + 1 = 31, which fits the five output bits. For example 9 + 8 + 1 =
            // 18 is binary 10010, so S2 and the carry C4 are high.
            int sum = a + b + p.at(pin[8]);
            TExpected e;
            for (int i = 0; i < 5; ++i) e[pin[9 + i]] = Totem((sum >> i) & 1);
            return e;
          }};
}

// When disabled the level does not matter: the pin drives nothing, which is neither High nor Low.
TDrive ThreeState(bool enabled, bool level) {
  return enabled ? Totem(level) : TDrive::None;
}

TCombCase Buffer3State(std::string chip, bool activeHigh) {
  return {chip, {1, 2, 4, 5, 10, 9, 13, 12}, [activeHigh](const TLevels &p) {
            const int pins[4][3] = {{1, 2, 3}, {4, 5, 6}, {10, 9, 8}, {13, 12, 11}};
            TExpected e;
            // In each row the first pin is the enable, compared with the level that activates this
            // chip. With activeHigh false a 0 there lets the data through.
            for (const auto &q : pins) e[q[2]] = ThreeState(p.at(q[0]) == activeHigh, p.at(q[1]));
            return e;
          }};
}

std::vector<TCombCase> CombinationalCases() {
  return {
      Gates("7400", kQuad00, kNand),
      Gates("7401", kQuad01, kNand, OpenCollector),
      Gates("7402", kQuad01, kNor),
      Gates("7403", kQuad00, kNand, OpenCollector),
      Gates("7404", kHex04, kInvert),
      Gates("7405", kHex04, kInvert, OpenCollector),
      Gates("7406", kHex04, kInvert, OpenCollector),
      Gates("7407", kHex04, kBuffer, OpenCollector),
      Gates("7408", kQuad00, kAnd),
      Gates("7409", kQuad00, kAnd, OpenCollector),
      Gates("7410", kTriple10, kNand),
      Gates("7411", kTriple10, kAnd),
      Gates("7412", kTriple10, kNand, OpenCollector),
      Gates("7413", kDual20, kNand),
      Gates("7414", kHex04, kInvert),
      Gates("7420", kDual20, kNand),
      Gates("7421", kDual20, kAnd),
      Gates("7427", kTriple10, kNor),
      Gates("7430", kSingle30, kNand),
      Gates("7432", kQuad00, kOr),
      Gates("7437", kQuad00, kNand),
      Gates("7438", kQuad00, kNand, OpenCollector),
      Gates("7486", kQuad00, kXor),
      Gates("74132", kQuad00, kNand),
      Gates("74266", kQuad266, kXnor, OpenCollector),
      Buffer3State("74125", false),
      Buffer3State("74126", true),
      {"7442",
       {15, 14, 13, 12},
       [](const TLevels &p) {
         const int outputPin[10] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
         TExpected e;
         // The selected output is the low one. Codes 10 to 15 equal no y, so all ten outputs are
         // then high.
         for (int y = 0; y < 10; ++y) e[outputPin[y]] = Totem(Value(p, {15, 14, 13, 12}) != y);
         return e;
       }},
      SevenSegment("7447", true),
      SevenSegment("7448", false),
      {"74138",
       {1, 2, 3, 4, 5, 6},
       [](const TLevels &p) {
         // Three conditions at once: pin 6 high and pins 4 and 5 low. Any other combination leaves
         // all eight outputs high.
         bool enabled = p.at(6) && !p.at(4) && !p.at(5);
         int selected = p.at(1) + 2 * p.at(2) + 4 * p.at(3);
         // Pin 8 is left out, so the last output is on pin 7. With pins 1 and 3 high the code is
         // 5, which pulls pin 10 low.
         const int outputPin[8] = {15, 14, 13, 12, 11, 10, 9, 7};
         TExpected e;
         for (int y = 0; y < 8; ++y) e[outputPin[y]] = Totem(!(enabled && selected == y));
         return e;
       }},
      {"74139",
       {1, 2, 3, 15, 14, 13},
       [](const TLevels &p) {
         // The second half runs downwards, from pin 12 to pin 9, mirroring the first across the
         // package.
         const int out1[4] = {4, 5, 6, 7}, out2[4] = {12, 11, 10, 9};
         TExpected e;
         for (int y = 0; y < 4; ++y) {
           e[out1[y]] = Totem(!(!p.at(1) && Value(p, {2, 3}) == y));
           e[out2[y]] = Totem(!(!p.at(15) && Value(p, {14, 13}) == y));
         }
         return e;
       }},
      DualDecoder155("74155", Totem),
      DualDecoder155("74156", OpenCollector),
      {"74151",
       {4, 3, 2, 1, 15, 14, 13, 12, 11, 10, 9, 7},
       [](const TLevels &p) {
         const int dataPin[8] = {4, 3, 2, 1, 15, 14, 13, 12};
         int selected = p.at(11) + 2 * p.at(10) + 4 * p.at(9);
         // A high on pin 7 forces y to 0, and pin 6 then goes high as its complement rather than
         // both going low. With code 5 selected, y follows pin 14.
         bool y = !p.at(7) && p.at(dataPin[selected]);
         return TExpected{{5, Totem(y)}, {6, Totem(!y)}};
       }},
      {"74153",
       {14, 2, 1, 6, 5, 4, 3, 15, 10, 11, 12, 13},
       [](const TLevels &p) {
         // Both halves use the same select pins, pin 14 being the lower bit, while pins 1 and 15
         // disable one half each.
         int selected = p.at(14) + 2 * p.at(2);
         const int data1[4] = {6, 5, 4, 3}, data2[4] = {10, 11, 12, 13};
         return TExpected{{7, Totem(!p.at(1) && p.at(data1[selected]))},
                          {9, Totem(!p.at(15) && p.at(data2[selected]))}};
       }},
      Mux157("74157", false),
      Mux157("74158", true),
      Adder("7483", {9, 11, 8, 7, 3, 4, 1, 16, 13, 10, 6, 2, 15, 14}),
      Adder("74283", {5, 6, 3, 2, 14, 15, 12, 11, 7, 4, 1, 13, 10, 9}),
      {"7485",
       {10, 12, 13, 15, 9, 11, 14, 1, 4, 3, 2},
       [](const TLevels &p) {
         const int a = Value(p, {10, 12, 13, 15}), b = Value(p, {9, 11, 14, 1});
         const bool gtIn = p.at(4), eqIn = p.at(3), ltIn = p.at(2);
         bool gt = a > b, lt = a < b, eq = false;
         if (a == b) {  // the cascade inputs decide, as the function table lists them
           eq = eqIn;
           // With all three cascade inputs low, gt and lt both become high; with the gt and lt
           // inputs high and eq low, both become low. A high eq input leaves eq as the single high
           // output.
           gt = !eqIn && !ltIn;
           lt = !eqIn && !gtIn;
         }
         return TExpected{{5, Totem(gt)}, {6, Totem(eq)}, {7, Totem(lt)}};
       }},
      {"74180",
       {8, 9, 10, 11, 12, 13, 1, 2, 3, 4},
       [](const TLevels &p) {
         // Counts the ones among the eight data pins; the two cascade inputs stay out of the
         // count.
         const bool odd = __builtin_popcount(Value(p, {8, 9, 10, 11, 12, 13, 1, 2})) % 2;
         const bool evenIn = p.at(3), oddIn = p.at(4);
         // Even count: the outputs copy the even/odd inputs; odd count: they swap them.
         // Both inputs high give both outputs low, both low give both high.
         bool sumEven, sumOdd;
         if (evenIn == oddIn) {
           sumEven = sumOdd = !evenIn;
         } else {
           // With an odd count, even input 1 and odd input 0, sumEven copies the 0 and sumOdd
           // becomes 1.
           sumEven = odd ? oddIn : evenIn;
           sumOdd = !sumEven;
         }
         return TExpected{{5, Totem(sumEven)}, {6, Totem(sumOdd)}};
       }},
      {"74280",
       {8, 9, 10, 11, 12, 13, 1, 2, 4},
       [](const TLevels &p) {
         // All nine inputs are counted here and there is no cascade. A count of zero is even and
         // drives pin 5 high.
         const bool odd = __builtin_popcount(Value(p, {8, 9, 10, 11, 12, 13, 1, 2, 4})) % 2;
         return TExpected{{5, Totem(!odd)}, {6, Totem(odd)}};
       }},
  };
}

class CombinationalChip : public testing::TestWithParam<TCombCase> {};

TEST_P(CombinationalChip, MatchesItsTruthTableForEveryInputCombination) {
  const TCombCase &c = GetParam();
  // Stops here if the description does not load, because everything below dereferences the model.
  std::optional<TChipModel> model = LoadChip(c.chip);
  ASSERT_TRUE(model);

  // The description's pin kinds agree with the data sheet.
  std::set<int> inputs, outputs;
  for (int p = 1; p <= model->PinCount(); ++p) {
    TPinKind kind = model->Pin(p).kind;
    if (kind == TPinKind::Input) inputs.insert(p);
    // Three-state outputs have to report one of these two kinds as well, or the comparison below
    // would miss the outputs of the 74125 and 74126.
    if (kind == TPinKind::Output || kind == TPinKind::OpenCollector) outputs.insert(p);
  }
  EXPECT_EQ(inputs, std::set<int>(c.inputs.begin(), c.inputs.end()));
  // The levels do not matter here, since just the keys of the reference's result are used.
  TLevels allHigh;
  for (int pin : c.inputs) allHigh[pin] = true;
  std::set<int> referenceOutputs;
  for (const auto &entry : c.reference(allHigh)) referenceOutputs.insert(entry.first);
  EXPECT_EQ(outputs, referenceOutputs);

  // One chip object goes through all combinations without a reset, so a description that wrongly
  // remembers an earlier input gives itself away.
  TChip chip(*model);
  // Every combination is tried, so the cost doubles with each input. The 74151 and 74153 are the
  // widest with 12 inputs and 4096 passes. The shift needs fewer than 32 inputs.
  for (uint32_t mask = 0; mask < (1u << c.inputs.size()); ++mask) {
    TLevels levels;
    // Bit i of the mask is the level of the i-th listed input: for the 7400, mask 3 sets pins 1
    // and 2 high and the other inputs low.
    for (size_t i = 0; i < c.inputs.size(); ++i) levels[c.inputs[i]] = (mask >> i) & 1;
    ASSERT_TRUE(chip.Update(PinVector(model->PinCount(), levels), true));
    for (auto [pin, drive] : c.reference(levels))
      ASSERT_EQ(chip.Drive(pin), drive) << c.chip << " pin " << pin << ", input mask " << mask;
  }
}

INSTANTIATE_TEST_SUITE_P(Library, CombinationalChip, testing::ValuesIn(CombinationalCases()),
                         [](const testing::TestParamInfo<TCombCase> &param) {
                           // googletest wants test names that are unique and made of letters,
                           // digits and underscores, so each chip may stand in the table once.
                           return "chip" + param.param.chip;
                         });

// ---- Sequential chips: a chip stepped through input pictures, outputs checked at each step.

struct TStep {
  // Pins left out keep their level from earlier steps, and pins not mentioned so far are 1.
  TLevels inputs;   // changes from the previous step
  // Pins left out are not checked, so an empty map means a step that just prepares the next one.
  TLevels outputs;  // expected levels
  bool powered = true;
};

void RunSequence(const std::string &name, const std::vector<TStep> &steps,
                 const TLevels &start = {}) {
  std::optional<TChipModel> model = LoadChip(name);
  ASSERT_TRUE(model);
  TChip chip(*model);
  // Lives outside the loop, which is what lets each step list changes alone.
  TLevels levels = start;
  for (size_t i = 0; i < steps.size(); ++i) {
    for (auto [pin, level] : steps[i].inputs) levels[pin] = level;
    // All changes of a step arrive in one Update. An input that has to be stable before a clock
    // edge therefore belongs in an earlier step than the edge.
    ASSERT_TRUE(chip.Update(PinVector(model->PinCount(), levels), steps[i].powered));
    for (auto [pin, level] : steps[i].outputs)
      EXPECT_EQ(chip.Drive(pin), Totem(level)) << name << " step " << i << " pin " << pin;
  }
}

// Pins of one 7474 flip-flop.
struct TFlipFlopPins {
  // The test parameters are filled in by position, so the order of these fields matters.
  int clr, d, clk, pr, q, qn;
};

void PrintTo(const TFlipFlopPins &p, std::ostream *out) {
  *out << "Q on pin " << p.q;
}

class FlipFlop7474 : public testing::TestWithParam<TFlipFlopPins> {};

TEST_P(FlipFlop7474, StoresOnRisingClockWithAsynchronousPresetAndClear) {
  const TFlipFlopPins f = GetParam();
  auto q = [&](bool qv, bool qnv) { return TLevels{{f.q, qv}, {f.qn, qnv}}; };
  // D set to 1 in the first step is still 1 when the second raises the clock, which is why that
  // step expects a stored 1. The pins of the other flip-flop are not named and stay high
  // throughout.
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

// The same steps run on both halves, whose pins mirror each other across the package, so a
// description with a mistake in one half fails in that half's test.
INSTANTIATE_TEST_SUITE_P(BothHalves, FlipFlop7474,
                         testing::Values(TFlipFlopPins{1, 2, 3, 4, 5, 6},
                                         TFlipFlopPins{13, 12, 11, 10, 9, 8}));

TEST(Counter7493, RipplesThroughTheStagesOnFallingEdgesAndResets) {
  constexpr int kCkA = 14, kCkB = 1, kR01 = 2, kR02 = 3, kQA = 12, kQB = 9, kQC = 8, kQD = 11;
  std::vector<TStep> steps;
  // Starts with both resets active, so the count begins from a known zero, and with both clocks
  // high, so the first change of either is a fall.
  steps.push_back(
      {{{kR01, 1}, {kR02, 1}, {kCkA, 1}, {kCkB, 1}}, {{kQA, 0}, {kQB, 0}, {kQC, 0}, {kQD, 0}}});
  // Releasing one of the two resets is enough to let the chip count.
  steps.push_back({{{kR01, 0}}, {}});
  // CKB counts QB..QD modulo 8; a rise changes nothing.
  for (int count = 1; count <= 9; ++count) {
    int v = count % 8;
    // QA is checked as well, because a fall on CKB must not reach the first stage.
    steps.push_back(
        {{{kCkB, 0}}, {{kQB, v & 1}, {kQC, (v >> 1) & 1}, {kQD, (v >> 2) & 1}, {kQA, 0}}});
    steps.push_back({{{kCkB, 1}}, {{kQB, v & 1}, {kQC, (v >> 1) & 1}, {kQD, (v >> 2) & 1}}});
  }
  // CKA toggles QA alone.
  steps.push_back({{{kCkA, 0}}, {{kQA, 1}, {kQB, 1}}});
  // The rise must not toggle QA back.
  steps.push_back({{{kCkA, 1}}, {{kQA, 1}}});
  // One reset input is not enough; both clear every stage, and the falls they cause inside
  // the chip do not count on.
  steps.push_back({{{kR02, 0}, {kR01, 1}}, {{kQA, 1}, {kQB, 1}}});
  steps.push_back({{{kR02, 1}}, {{kQA, 0}, {kQB, 0}, {kQC, 0}, {kQD, 0}}});
  RunSequence("7493", steps);
}

TEST(Counter74161, CountsLoadsHoldsAndClears) {
  constexpr int kClr = 1, kClk = 2, kEnp = 7, kLoad = 9, kEnt = 10, kRco = 15;
  // Both lists start with the lowest bit, whose data input is pin 3 and whose output is pin 14.
  const int data[4] = {3, 4, 5, 6}, q[4] = {14, 13, 12, 11};
  // Builds the expected outputs for a count; the carry is checked just when it is given. For 10
  // pins 13 and 11 are high and pins 14 and 12 low.
  auto value = [&](int v, std::optional<bool> rco = {}) {
    TLevels out;
    for (int i = 0; i < 4; ++i) out[q[i]] = (v >> i) & 1;
    if (rco) out[kRco] = *rco;
    return out;
  };
  std::vector<TStep> steps;
  // Clear is held low with the clock low, so the zero cannot come from a clock edge.
  steps.push_back({{{kClr, 0}, {kClk, 0}, {kLoad, 1}, {kEnp, 1}, {kEnt, 1}}, value(0, false)});
  steps.push_back({{{kClr, 1}}, value(0)});
  // Runs past the wrap: count 15 has to raise the carry, 16 returns to 0 and drops it, and 17
  // leaves 1. The falling steps show that just the rise counts.
  for (int count = 1; count <= 17; ++count) {
    steps.push_back({{{kClk, 1}}, value(count % 16, count % 16 == 15)});
    steps.push_back({{{kClk, 0}}, value(count % 16)});
  }
  // Load 10 (binary 1010) on the next rise.
  steps.push_back({{{kLoad, 0}, {data[0], 0}, {data[1], 1}, {data[2], 0}, {data[3], 1}}, value(1)});
  // Both enables are high here, so a chip that counted instead of loading would show 2.
  steps.push_back({{{kClk, 1}}, value(10)});
  // ENP changes while the clock falls to low, so it is settled before the next rise.
  steps.push_back({{{kClk, 0}, {kLoad, 1}, {kEnp, 0}}, value(10)});
  steps.push_back({{{kClk, 1}}, value(10)});  // ENP low holds
  steps.push_back({{{kClk, 0}, {kEnp, 1}}, value(10)});
  // Going from 10 to 11 shows that the held edge was skipped and not merely delayed.
  steps.push_back({{{kClk, 1}}, value(11)});
  // The clock stays high in this step, so clearing has to work without an edge.
  steps.push_back({{{kClr, 0}}, value(0)});  // without a clock
  RunSequence("74161", steps);
}

// ---- The description parser.

struct TParseErrorCase {
  std::string text;
  std::string error;  // expected part of the message
};

// Goes through Printable because the texts contain line breaks, which would otherwise tear up the
// test output.
void PrintTo(const TParseErrorCase &c, std::ostream *out) {
  *out << vantorel::test::Printable(c.text);
}

class ChipParseError : public testing::TestWithParam<TParseErrorCase> {};

TEST_P(ChipParseError, IsRefusedWithItsLine) {
  std::string error;
  EXPECT_FALSE(TChipModel::Parse(GetParam().text, error));
  // Compares a part of the message, so the wording around it may change without breaking the
  // table.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

const char kHead[] = "chip X\npins 4\nvcc 4\ngnd 3\n";

// Each row breaks one rule. The 40 negations check that nesting has a limit and gives a message
// instead of running out of stack. "state when" is refused because the keyword counts as a name
// already in use.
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
        TParseErrorCase{std::string(kHead) + "input 1 A\ntristate 2 Y = A\n",
                        "line 6: expected \"when\""},
        TParseErrorCase{std::string(kHead) + "input 1 A\ntristate 2 Y = A when\n",
                        "expected a signal"},
        TParseErrorCase{std::string(kHead) + "state when\n", "name \"when\" used twice"},
        TParseErrorCase{std::string(kHead) + "flipflop 1\n",
                        "line 5: unknown keyword \"flipflop\""}));

TEST(ChipParse, ReadsPinsCommentsAndPrecedence) {
  std::string error;
  // From tightest to loosest the operators bind as !, &, ^ and |, and the one expression below
  // uses all four.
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
  // Each vector lists the levels of pins 1 to 5. The supply entries are 0 in every row, yet the
  // chip works, because power comes from the second argument of Update. The third row pins down |:
  // read from left to right, ((A | !A) & B) ^ 1 would give 0 there.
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
  // The path would lead back into the chips directory to a chip that has a description, so the
  // refusal has to come from checking the name and not from a missing file.
  EXPECT_FALSE(TChipModel::Load(FindDataPath("chips/"), "../chips/7400", error));
  EXPECT_NE(error.find("not a chip name"), std::string::npos);
  // A well-formed name without a description has to give a different message from a malformed one.
  EXPECT_FALSE(TChipModel::Load(FindDataPath("chips/"), "9999", error));
  EXPECT_NE(error.find("no chip description"), std::string::npos);
}

TEST(ChipRules, AnOscillatingDescriptionStopsAndSaysSo) {
  std::string error;
  // The condition 1 holds at all times and the rule flips S whenever it is applied, so no state is
  // stable and the chip cannot settle.
  std::optional<TChipModel> model =
      TChipModel::Parse("chip O\npins 2\nvcc 2\ngnd 1\nstate S\nwhen 1 : S = !S\n", error);
  ASSERT_TRUE(model) << error;
  TChip chip(*model);
  // Update has to give up and return false instead of looping. The ASSERT_TRUE around Update in
  // the other chip tests relies on this to report a chip that does not settle.
  EXPECT_FALSE(chip.Update({0, 1}, true));
}

}  // namespace
}  // namespace vantorel::sim
