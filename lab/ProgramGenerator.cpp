// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/ProgramGenerator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>

#include "lab/ModelBench.h"
#include "sim/Simulator.h"

namespace vantorel::lab {
namespace {

using TLevels = std::vector<uint8_t>;  // element p-1: the level on pin p
using TVector = uint32_t;              // a block's input levels, its first input the top bit

// Blocks of more inputs than this get a sample of vectors in their search.
constexpr int kMaxSearchedInputs = 16;
constexpr int kMaxWalkedInputs = 10;
constexpr int kMaxBlockInputs = 31;
constexpr int kSampledVectors = 8192;
constexpr int kMaxSearchNodes = 4096;

struct TBlock {
  std::vector<int> inputPins;
  std::vector<int> outputPins;
  std::vector<int> stateSignals;
  std::vector<int> whileRules;               // asynchronous set and clear
  std::vector<std::pair<int, bool>> clocks;  // input index, level an edge goes to
};

void AddSignals(const sim::TExpr &expr, std::vector<int> &out) {
  for (const auto &step : expr.steps)
    if (step.op == sim::TExpr::TOp::Signal) out.push_back(step.signal);
}

std::vector<int> RuleSignals(const sim::TRule &rule) {
  std::vector<int> signals;
  if (rule.edgeSignal >= 0) signals.push_back(rule.edgeSignal);
  AddSignals(rule.condition, signals);
  for (const auto &assignment : rule.assignments) {
    signals.push_back(assignment.target);
    AddSignals(assignment.value, signals);
  }
  return signals;
}

class TUnionFind {
 public:
  explicit TUnionFind(int size) : parent_(static_cast<size_t>(size)) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int Root(int node) {
    while (parent_[node] != node) node = parent_[node] = parent_[parent_[node]];
    return node;
  }
  void Join(int a, const std::vector<int> &others) {
    for (int other : others) parent_[Root(other)] = Root(a);
  }

 private:
  std::vector<int> parent_;
};

// Signals that meet in an output expression or a rule belong together; an output pin is node
// SignalCount + pin - 1. Blocks come in the order of their first pin; inputs that nothing
// reads make no block.
std::vector<TBlock> FindBlocks(const sim::TChipModel &chip) {
  const int outputBase = chip.SignalCount();
  TUnionFind sets(outputBase + chip.PinCount());
  for (int p = 1; p <= chip.PinCount(); ++p) {
    const sim::TChipPin &pin = chip.Pin(p);
    if (pin.kind != sim::TPinKind::Output && pin.kind != sim::TPinKind::OpenCollector) continue;
    std::vector<int> signals;
    AddSignals(pin.output, signals);
    AddSignals(pin.enable, signals);
    sets.Join(outputBase + p - 1, signals);
  }
  for (const auto &rule : chip.Rules()) {
    const std::vector<int> signals = RuleSignals(rule);
    sets.Join(signals.front(), signals);
  }

  std::vector<TBlock> blocks;
  std::map<int, size_t> blockOfRoot;
  auto blockOf = [&](int node) -> TBlock & {
    const auto [it, added] = blockOfRoot.try_emplace(sets.Root(node), blocks.size());
    if (added) blocks.emplace_back();
    return blocks[it->second];
  };
  for (int p = 1; p <= chip.PinCount(); ++p) {
    const sim::TChipPin &pin = chip.Pin(p);
    if (pin.kind == sim::TPinKind::Output || pin.kind == sim::TPinKind::OpenCollector)
      blockOf(outputBase + p - 1).outputPins.push_back(p);
  }
  for (int s = 0; s < chip.SignalCount(); ++s)
    if (chip.IsState(s)) blockOf(s).stateSignals.push_back(s);
  // Inputs join only blocks that show something, so an unused input makes none.
  for (int p = 1; p <= chip.PinCount(); ++p) {
    const sim::TChipPin &pin = chip.Pin(p);
    if (pin.kind != sim::TPinKind::Input) continue;
    const auto it = blockOfRoot.find(sets.Root(pin.signal));
    if (it != blockOfRoot.end()) blocks[it->second].inputPins.push_back(p);
  }
  for (size_t r = 0; r < chip.Rules().size(); ++r) {
    const sim::TRule &rule = chip.Rules()[r];
    TBlock &block = blockOf(rule.assignments.front().target);
    if (rule.kind == sim::TRule::TKind::While) {
      block.whileRules.push_back(static_cast<int>(r));
      continue;
    }
    for (size_t i = 0; i < block.inputPins.size(); ++i) {
      const std::pair<int, bool> clock{static_cast<int>(i), rule.kind == sim::TRule::TKind::Rise};
      if (chip.Pin(block.inputPins[i]).signal == rule.edgeSignal &&
          std::find(block.clocks.begin(), block.clocks.end(), clock) == block.clocks.end())
        block.clocks.push_back(clock);
    }
  }
  return blocks;
}

bool InputLevel(const TBlock &block, TVector vector, size_t input) {
  return (vector >> (block.inputPins.size() - 1 - input)) & 1U;
}

TVector WithInput(const TBlock &block, TVector vector, size_t input, bool level) {
  const TVector bit = TVector{1} << (block.inputPins.size() - 1 - input);
  return level ? vector | bit : vector & ~bit;
}

void PutVector(const TBlock &block, TVector vector, TLevels &levels) {
  for (size_t i = 0; i < block.inputPins.size(); ++i)
    levels[block.inputPins[i] - 1] = InputLevel(block, vector, i);
}

// Every vector of the block's inputs, or a fixed sample where there are too many.
std::vector<TVector> CandidateVectors(const TBlock &block, int exhaustiveUpTo) {
  const int inputs = static_cast<int>(block.inputPins.size());
  std::vector<TVector> vectors;
  if (inputs <= exhaustiveUpTo) {
    vectors.resize(size_t{1} << inputs);
    std::iota(vectors.begin(), vectors.end(), TVector{0});
    return vectors;
  }
  // Too many to try: every vector with at most two inputs high or at most two low, and for a
  // search a repeatable pseudo-random rest.
  const TVector all = (TVector{1} << inputs) - 1;
  vectors.push_back(0);
  for (int i = 0; i < inputs; ++i) {
    vectors.push_back(TVector{1} << i);
    for (int j = i + 1; j < inputs; ++j) vectors.push_back(TVector{1} << i | TVector{1} << j);
  }
  const size_t low = vectors.size();
  for (size_t i = 0; i < low; ++i) vectors.push_back(all & ~vectors[i]);
  uint64_t seed = 0x9E3779B97F4A7C15ULL;
  while (exhaustiveUpTo >= kMaxSearchedInputs &&
         static_cast<int>(vectors.size()) < kSampledVectors) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    vectors.push_back(static_cast<TVector>(seed >> 32) & all);
  }
  std::sort(vectors.begin(), vectors.end());
  vectors.erase(std::unique(vectors.begin(), vectors.end()), vectors.end());
  return vectors;
}

std::string OutputsOf(const sim::TChip &chip, const TBlock &block) {
  std::string drives;
  for (int pin : block.outputPins)
    drives += static_cast<char>('0' + static_cast<int>(chip.Drive(pin)));
  return drives;
}

// A block without memory: every combination, or where there are too many, vectors chosen
// greedily until each input has been seen changing an output from 0 and from 1.
std::vector<TVector> CombinationalSequence(const sim::TChipModel &model, const TBlock &block,
                                           TGeneratedBlock &info) {
  const int inputs = static_cast<int>(block.inputPins.size());
  info.allCombinations = 1LL << inputs;
  if (inputs <= kMaxExhaustiveInputs) {
    info.combinations = info.allCombinations;
    return CandidateVectors(block, kMaxExhaustiveInputs);
  }
  sim::TChip chip(model);
  TLevels levels(static_cast<size_t>(model.PinCount()), 0);
  auto outputs = [&](TVector vector) {
    PutVector(block, vector, levels);
    chip.Update(levels, true);
    return OutputsOf(chip, block);
  };
  const std::vector<TVector> candidates = CandidateVectors(block, kMaxSearchedInputs);
  std::vector<uint64_t> shows(candidates.size(), 0);  // goal 2i + level: input i changes an output
  for (size_t c = 0; c < candidates.size(); ++c) {
    const std::string here = outputs(candidates[c]);
    for (int i = 0; i < inputs; ++i) {
      const bool level = InputLevel(block, candidates[c], static_cast<size_t>(i));
      if (outputs(WithInput(block, candidates[c], static_cast<size_t>(i), !level)) != here)
        shows[c] |= uint64_t{1} << (2 * i + level);
    }
  }
  std::vector<TVector> chosen;
  uint64_t covered = 0;
  for (;;) {
    size_t best = 0;
    int bestGain = 0;
    for (size_t c = 0; c < candidates.size(); ++c) {
      const int gain = std::popcount(shows[c] & ~covered);
      if (gain > bestGain) best = c, bestGain = gain;
    }
    if (bestGain == 0) break;
    covered |= shows[best];
    chosen.push_back(candidates[best]);
  }
  if (chosen.empty()) chosen.push_back(0);
  std::sort(chosen.begin(), chosen.end());
  info.combinations = static_cast<long long>(chosen.size());
  return chosen;
}

// What a search may do in one move: apply a vector, or make a clock edge (the clock at its old
// level, then at its new one, the other inputs as in the second vector).
std::vector<std::vector<TVector>> BlockMoves(const TBlock &block) {
  std::vector<std::vector<TVector>> moves;
  for (TVector v : CandidateVectors(block, kMaxWalkedInputs)) {
    moves.push_back({v});
    for (const auto &[input, toLevel] : block.clocks)
      if (InputLevel(block, v, static_cast<size_t>(input)) == toLevel)
        moves.push_back({WithInput(block, v, static_cast<size_t>(input), !toLevel), v});
  }
  return moves;
}

uint64_t StateKey(const sim::TChip &chip, const TBlock &block) {
  uint64_t key = 0;
  for (int signal : block.stateSignals) key = key << 1 | (chip.Signal(signal) ? 1U : 0U);
  return key;
}

// The shortest sequence of moves (breadth-first, at most kMaxSearchNodes states) from start to a
// move after which `advance` says a goal was met; empty when none is in reach. advance(state,
// move) applies the move to state; key(state) tells states apart.
template <typename TState, typename TAdvance, typename TKey>
std::vector<TVector> ShortestMoves(const TState &start,
                                   const std::vector<std::vector<TVector>> &moves, TAdvance advance,
                                   TKey key) {
  struct TNode {
    TState state;
    int parent;
    size_t move;
  };
  std::vector<TNode> nodes{{start, -1, 0}};
  std::set<decltype(key(start))> seen{key(start)};
  for (size_t n = 0; n < nodes.size() && nodes.size() < kMaxSearchNodes; ++n) {
    for (size_t m = 0; m < moves.size(); ++m) {
      TState next = nodes[n].state;
      const bool goal = advance(next, moves[m]);
      if (!seen.insert(key(next)).second && !goal) continue;
      nodes.push_back({std::move(next), static_cast<int>(n), m});
      if (!goal) continue;
      std::vector<TVector> path;
      for (int at = static_cast<int>(nodes.size()) - 1; at > 0; at = nodes[at].parent)
        path.insert(path.begin(), moves[nodes[at].move].begin(), moves[nodes[at].move].end());
      return path;
    }
  }
  return {};
}

// A 3-state output lets go as an open collector does: both are read with a pull-up, so that
// letting go (1) differs from driving low.
bool LetsGo(const sim::TChipPin &pin) {
  return pin.kind == sim::TPinKind::OpenCollector ||
         (pin.kind == sim::TPinKind::Output && !pin.enable.steps.empty());
}

// A block with memory, walked on the model from the chip's power-up.
class TStateWalker {
 public:
  TStateWalker(const sim::TChipModel &model, const TBlock &block)
      : model_(model),
        block_(block),
        levels_(static_cast<size_t>(model.PinCount()), 0),
        moves_(BlockMoves(block)) {}

  std::vector<TVector> Walk(TGeneratedBlock &info) {
    sim::TChip chip(model_);
    std::vector<TVector> sequence{StartVector(info)};
    TGoals done;
    done.Add(Apply(chip, sequence.front()));
    while (static_cast<int>(done.states.size()) < kMaxExploredStates &&
           static_cast<int>(sequence.size()) < kMaxBlockSteps) {
      const std::vector<TVector> path = PathToGoal(chip, done);
      if (path.empty()) break;
      for (TVector v : path) {
        done.Add(Apply(chip, v));
        sequence.push_back(v);
      }
    }
    info.statesReached = static_cast<int>(done.states.size());
    info.statesCut = static_cast<int>(done.states.size()) >= kMaxExploredStates ||
                     static_cast<int>(sequence.size()) >= kMaxBlockSteps;
    info.asynchronousRules = static_cast<int>(block_.whileRules.size());
    info.asynchronousShown = std::popcount(done.shownRules);
    for (size_t i = 1; i < sequence.size(); ++i)
      for (const auto &[input, toLevel] : block_.clocks) {
        const auto at = static_cast<size_t>(input);
        if (InputLevel(block_, sequence[i], at) == toLevel &&
            InputLevel(block_, sequence[i - 1], at) != toLevel)
          ++info.clockEdges;
      }
    return sequence;
  }

 private:
  // What one step did.
  struct TEffect {
    uint64_t state = 0;         // the memory after it
    bool clocked = false;       // a clock edge changed the memory, no set or clear in force
    uint32_t shownRules = 0;    // set and clear rules (bit i: whileRules[i]) that changed it
    uint64_t outputLevels = 0;  // bit 2i + level: output i at that level
  };

  // What the walk has shown: every state, each reached by a clock edge where the block has a
  // clock, each set and clear changing a state, and each output at each level (so an output
  // stuck at either level fails a step).
  struct TGoals {
    std::set<uint64_t> states;
    std::set<uint64_t> clockedStates;
    uint32_t shownRules = 0;
    uint64_t outputLevels = 0;

    void Add(const TEffect &effect) {
      states.insert(effect.state);
      if (effect.clocked) clockedStates.insert(effect.state);
      shownRules |= effect.shownRules;
      outputLevels |= effect.outputLevels;
    }
    bool AdvancedBy(const TEffect &effect) const {
      return !states.contains(effect.state) ||
             (effect.clocked && !clockedStates.contains(effect.state)) ||
             (effect.shownRules & ~shownRules) != 0 || (effect.outputLevels & ~outputLevels) != 0;
    }
  };

  uint64_t Key(const sim::TChip &chip) const { return StateKey(chip, block_); }

  uint64_t OutputLevels(const sim::TChip &chip) const {
    uint64_t levels = 0;
    for (size_t i = 0; i < block_.outputPins.size() && i < 32; ++i) {
      // An open collector that lets go reads high through its pull-up.
      const bool high = chip.Drive(block_.outputPins[i]) != sim::TDrive::Low;
      levels |= uint64_t{1} << (2 * i + high);
    }
    return levels;
  }

  std::vector<uint8_t> Signals(const sim::TChip &chip) const {
    std::vector<uint8_t> signals(static_cast<size_t>(model_.SignalCount()));
    for (int s = 0; s < model_.SignalCount(); ++s) signals[s] = chip.Signal(s);
    return signals;
  }

  // The block's set and clear rules in force (bit i: whileRules[i]); with holding, only those
  // whose every bit holds the value the rule gives it (of a set and a clear together, the one
  // that won).
  uint32_t ActiveRules(const sim::TChip &chip, bool holding) const {
    const std::vector<uint8_t> signals = Signals(chip);
    uint32_t active = 0;
    for (size_t i = 0; i < block_.whileRules.size(); ++i) {
      const sim::TRule &rule = model_.Rules()[block_.whileRules[i]];
      if (!rule.condition.Eval(signals)) continue;
      const bool holds = std::all_of(rule.assignments.begin(), rule.assignments.end(),
                                     [&](const sim::TAssignment &a) {
                                       return a.value.Eval(signals) == (signals[a.target] != 0);
                                     });
      if (holds || !holding) active |= 1U << i;
    }
    return active;
  }

  TEffect Apply(sim::TChip &chip, TVector vector) {
    const uint64_t before = Key(chip);
    bool edge = false;
    for (const auto &[input, toLevel] : block_.clocks)
      edge = edge || (chip.Signal(model_.Pin(block_.inputPins[input]).signal) != toLevel &&
                      InputLevel(block_, vector, static_cast<size_t>(input)) == toLevel);
    PutVector(block_, vector, levels_);
    chip.Update(levels_, true);
    TEffect effect;
    effect.state = Key(chip);
    const bool changed = effect.state != before;
    effect.shownRules = changed ? ActiveRules(chip, true) : 0;
    effect.clocked = changed && edge && ActiveRules(chip, false) == 0;
    effect.outputLevels = OutputLevels(chip);
    return effect;
  }

  // Where the block has a set or clear, it starts with one in force (a real chip powers up in
  // any state); preferably one alone.
  TVector StartVector(TGeneratedBlock &info) {
    std::optional<TVector> any;
    for (const auto &move : moves_) {
      if (move.size() != 1) continue;
      sim::TChip chip(model_);
      PutVector(block_, move.front(), levels_);
      chip.Update(levels_, true);
      const uint32_t active = ActiveRules(chip, false);
      if (std::popcount(active) == 1) {
        info.startsFromReset = true;
        return move.front();
      }
      if (active != 0 && !any) any = move.front();
    }
    info.startsFromReset = any.has_value();
    return any.value_or(0);
  }

  // The shortest way (breadth-first over memory states) to a step that shows something not yet
  // shown; empty when none is in reach.
  std::vector<TVector> PathToGoal(const sim::TChip &from, const TGoals &done) {
    return ShortestMoves(
        from, moves_,
        [&](sim::TChip &chip, const std::vector<TVector> &move) {
          bool goal = false;
          for (TVector v : move) goal = done.AdvancedBy(Apply(chip, v)) || goal;
          return goal;
        },
        [this](const sim::TChip &chip) { return Key(chip); });
  }

  const sim::TChipModel &model_;
  const TBlock &block_;
  TLevels levels_;
  std::vector<std::vector<TVector>> moves_;
};

// One of a block's pins held at a level whatever drives it.
struct TStuckPin {
  int pin = 0;
  bool level = false;
};

// Fault-directed completion: runs a block's sequence on the good chip and on the chip with each
// of the block's pins stuck at 0 and at 1, and where no step tells the two apart, searches
// (breadth-first over the pair of memory states) for the shortest steps that do and appends
// them. This adds the checks a walk over states alone leaves out: a hold while a clock edge is
// inactive, a latch closed while its data changes, a disabled count, an output disabled.
class TStuckPinHunter {
 public:
  TStuckPinHunter(const sim::TChipModel &model, const TBlock &block)
      : model_(model),
        block_(block),
        levels_(static_cast<size_t>(model.PinCount()), 0),
        moves_(BlockMoves(block)) {}

  // Extends sequence; returns the stuck pins that no steps in reach tell from the good chip.
  std::vector<TStuckPin> Complete(std::vector<TVector> &sequence, int &added) {
    std::vector<TStuckPin> missed;
    std::vector<int> pins = block_.inputPins;
    pins.insert(pins.end(), block_.outputPins.begin(), block_.outputPins.end());
    for (int pin : pins)
      for (bool level : {false, true}) {
        const TStuckPin stuck{pin, level};
        sim::TChip good(model_);
        sim::TChip faulty(model_);
        if (Differs(good, faulty, sequence, stuck)) continue;
        const std::vector<TVector> path = PathToDifference(good, faulty, stuck);
        if (path.empty()) {
          missed.push_back(stuck);
          continue;
        }
        sequence.insert(sequence.end(), path.begin(), path.end());
        added += static_cast<int>(path.size());
      }
    return missed;
  }

 private:
  // What the tester reads on the block's outputs after the vector, each output that can let go
  // read with its pull-up. A stuck input would also read back wrong where a step drives it the
  // other way, but that shows nothing of the chip's work: here a stuck pin counts as caught
  // only once an output shows it, which is what asks for the holds.
  std::vector<uint8_t> Read(sim::TChip &chip, TVector vector, const TStuckPin *stuck) {
    PutVector(block_, vector, levels_);
    if (stuck != nullptr) levels_[stuck->pin - 1] = stuck->level;
    chip.Update(levels_, true);
    std::vector<uint8_t> read;
    for (int pin : block_.outputPins)
      read.push_back(stuck != nullptr && stuck->pin == pin ? stuck->level
                                                           : chip.Drive(pin) != sim::TDrive::Low);
    return read;
  }

  // Runs the vectors on both chips; true once a step reads differently.
  bool Differs(sim::TChip &good, sim::TChip &faulty, const std::vector<TVector> &vectors,
               const TStuckPin &stuck) {
    bool differs = false;
    for (TVector v : vectors)
      differs = Read(good, v, nullptr) != Read(faulty, v, &stuck) || differs;
    return differs;
  }

  std::vector<TVector> PathToDifference(const sim::TChip &good, const sim::TChip &faulty,
                                        const TStuckPin &stuck) {
    using TPair = std::pair<sim::TChip, sim::TChip>;
    return ShortestMoves(
        TPair{good, faulty}, moves_,
        [&](TPair &chips, const std::vector<TVector> &move) {
          return Differs(chips.first, chips.second, move, stuck);
        },
        [this](const TPair &chips) {
          return std::pair{StateKey(chips.first, block_), StateKey(chips.second, block_)};
        });
  }

  const sim::TChipModel &model_;
  const TBlock &block_;
  TLevels levels_;
  std::vector<std::vector<TVector>> moves_;
};

std::string PinName(const sim::TChipModel &chip, int pin) {
  if (pin > chip.PinCount()) return "NC";
  const sim::TChipPin &chipPin = chip.Pin(pin);
  switch (chipPin.kind) {
    case sim::TPinKind::Vcc:
      return "VCC";
    case sim::TPinKind::Gnd:
      return "GND";
    case sim::TPinKind::NotConnected:
      return "NC";
    default:
      return CleanPinName(chipPin.name);
  }
}

std::vector<std::string> PinNames(const sim::TChipModel &chip, const std::vector<int> &pins) {
  std::vector<std::string> names;
  for (int pin : pins) names.push_back(PinName(chip, pin));
  return names;
}

std::string Joined(const std::vector<std::string> &names, const char *separator) {
  std::string text;
  for (const auto &name : names) text += (text.empty() ? "" : separator) + name;
  return text;
}

// What was left out, for the description; no commas, as the description's fields are
// comma-separated.
std::string Limits(const std::vector<TGeneratedBlock> &blocks) {
  std::vector<std::string> notes;
  for (const auto &block : blocks) {
    const std::string inputs = Joined(block.inputs, " ");
    if (block.memoryBits == 0 && block.combinations < block.allCombinations)
      notes.push_back(inputs + ": " + std::to_string(block.combinations) + " of " +
                      std::to_string(block.allCombinations) +
                      " combinations where each input changes an output from 0 and from 1");
    if (block.memoryBits > 0 && block.statesCut)
      notes.push_back(inputs + ": first " + std::to_string(block.statesReached) +
                      " memory states only");
    if (block.faultDirectedSteps > 0)
      notes.push_back(inputs + ": " + std::to_string(block.faultDirectedSteps) +
                      " steps found on the model to catch a stuck pin");
    if (!block.uncaughtStuckPins.empty())
      notes.push_back(inputs + ": no step catches " + Joined(block.uncaughtStuckPins, " or "));
  }
  return Joined(notes, "; ");
}

// The inputs of a block that a tester must not change together with others: a tester sets the
// bits of one step in some order (a board writes its ports one after another), so a clock edge
// that came before its data, or a load released after its data changed, would take the wrong
// data. The model takes a step's inputs all at once: an edge samples the new data, a released
// asynchronous set or clear keeps what it held. So a step that changes such an input is split:
// first the asynchronous controls, then the data, then the clocks. Each part reaches what the
// whole step did in the model, so the split changes no state the sequence reaches, and no fault
// it catches.
std::vector<TVector> ControlsApartFromData(const sim::TChipModel &chip, const TBlock &block,
                                           const std::vector<TVector> &sequence) {
  enum class TRole { Data, Asynchronous, Clock };
  std::vector<TRole> roles(block.inputPins.size(), TRole::Data);
  for (int rule : block.whileRules) {
    std::vector<int> signals;
    AddSignals(chip.Rules()[rule].condition, signals);
    for (size_t i = 0; i < block.inputPins.size(); ++i)
      if (std::find(signals.begin(), signals.end(), chip.Pin(block.inputPins[i]).signal) !=
          signals.end())
        roles[i] = TRole::Asynchronous;
  }
  for (const auto &clock : block.clocks) roles[static_cast<size_t>(clock.first)] = TRole::Clock;
  // A memory bit that always follows an expression ("when 1") is a wire: when an edge is taken
  // from it (an ORed clock and clock inhibit), its inputs are clocks too.
  for (const sim::TRule &rule : chip.Rules()) {
    std::vector<int> conditionSignals;
    AddSignals(rule.condition, conditionSignals);
    if (rule.kind != sim::TRule::TKind::While || !conditionSignals.empty() ||
        !rule.condition.Eval({}))
      continue;
    for (const sim::TAssignment &assignment : rule.assignments) {
      const bool isEdge = std::any_of(chip.Rules().begin(), chip.Rules().end(), [&](const auto &r) {
        return r.kind != sim::TRule::TKind::While && r.edgeSignal == assignment.target;
      });
      if (!isEdge) continue;
      std::vector<int> signals;
      AddSignals(assignment.value, signals);
      for (size_t i = 0; i < block.inputPins.size(); ++i)
        if (std::find(signals.begin(), signals.end(), chip.Pin(block.inputPins[i]).signal) !=
            signals.end())
          roles[i] = TRole::Clock;
    }
  }

  std::vector<TVector> out;
  for (size_t s = 0; s < sequence.size(); ++s) {
    if (s > 0) {
      // The step so far: the roles already changed take their new levels.
      TVector part = sequence[s - 1];
      bool changed[3] = {};
      for (size_t i = 0; i < roles.size(); ++i)
        if (InputLevel(block, part, i) != InputLevel(block, sequence[s], i))
          changed[static_cast<int>(roles[i])] = true;
      const int kinds = changed[0] + changed[1] + changed[2];
      // Asynchronous controls change one at a time, in an order that sets off no set or clear
      // that neither the step before nor this one holds (R9 on while R0 goes off).
      std::vector<size_t> pending;
      for (size_t i = 0; i < roles.size(); ++i)
        if (roles[i] == TRole::Asynchronous &&
            InputLevel(block, part, i) != InputLevel(block, sequence[s], i))
          pending.push_back(i);
      const auto active = [&](TVector vector) {
        std::vector<uint8_t> signals(static_cast<size_t>(chip.SignalCount()), 0);
        for (size_t i = 0; i < block.inputPins.size(); ++i)
          signals[static_cast<size_t>(chip.Pin(block.inputPins[i]).signal)] =
              InputLevel(block, vector, i);
        std::vector<bool> on;
        for (int rule : block.whileRules) on.push_back(chip.Rules()[rule].condition.Eval(signals));
        return on;
      };
      const std::vector<bool> before = active(part), after = active(sequence[s]);
      // One at a time only where no set or clear holds before or after: the state then rests
      // through every part. Otherwise they change together, as the model takes them.
      const bool resting = std::none_of(before.begin(), before.end(), [](bool b) { return b; }) &&
                           std::none_of(after.begin(), after.end(), [](bool b) { return b; });
      while (pending.size() > 1 || (pending.size() == 1 && kinds > 1)) {
        std::vector<size_t> take;
        for (size_t k = 0; resting && take.empty() && k < pending.size(); ++k) {
          const std::vector<bool> on = active(
              WithInput(block, part, pending[k], InputLevel(block, sequence[s], pending[k])));
          if (std::none_of(on.begin(), on.end(), [](bool b) { return b; })) take.push_back(k);
        }
        if (take.empty())
          for (size_t k = 0; k < pending.size(); ++k) take.push_back(k);
        for (size_t k : take)
          part = WithInput(block, part, pending[k], InputLevel(block, sequence[s], pending[k]));
        for (auto k = take.rbegin(); k != take.rend(); ++k)
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(*k));
        if (part != sequence[s]) out.push_back(part);
      }
      if (kinds > 1 && changed[static_cast<int>(TRole::Data)]) {
        for (size_t i = 0; i < roles.size(); ++i)
          if (roles[i] == TRole::Data)
            part = WithInput(block, part, i, InputLevel(block, sequence[s], i));
        if (part != sequence[s]) out.push_back(part);
      }
    }
    out.push_back(sequence[s]);
  }
  return out;
}

void BuildGrid(const sim::TChipModel &chip, const sim::TPackage &package,
               const std::vector<TLevels> &steps, TExtStrGr &grid) {
  grid.InitProgram(package.pinCount);
  for (int pin = 1; pin <= package.pinCount; ++pin) grid.SetPinName(pin, PinName(chip, pin));
  auto kindOf = [&](int pin) {
    return pin <= chip.PinCount() ? chip.Pin(pin).kind : sim::TPinKind::NotConnected;
  };
  auto driven = [&](int pin) {
    const sim::TPinKind kind = kindOf(pin);
    return kind == sim::TPinKind::Vcc || kind == sim::TPinKind::Gnd || kind == sim::TPinKind::Input;
  };
  TStrGrLine &config = *grid.GetLine(kFirstLineColumn);
  for (int pin = 1; pin <= package.pinCount; ++pin)
    config.GetPin(pin - 1)->Mode = driven(pin) ? ModeOut : ModeIn;
  for (size_t s = 1; s < steps.size(); ++s) grid.InsertLine(KindStep, 0, true);
  for (size_t s = 0; s < steps.size(); ++s) {
    TStrGrLine &step = *grid.GetLine(kFirstStepColumn + static_cast<int>(s));
    for (int pin = 1; pin <= package.pinCount; ++pin) {
      TPinsData &cell = *step.GetPin(pin - 1);
      const sim::TPinKind kind = kindOf(pin);
      if (pin <= chip.PinCount() && LetsGo(chip.Pin(pin))) cell.PullUp = Level1;
      if (!driven(pin)) continue;
      const bool high =
          kind == sim::TPinKind::Vcc || (kind == sim::TPinKind::Input && steps[s][pin - 1] != 0);
      cell.SetStimulus(high ? Level1 : Level0);
    }
  }
  // The good chip's answers become the expectations of its output pins.
  TModelBench(chip, package).Run(grid);
  for (size_t s = 0; s < steps.size(); ++s) {
    TStrGrLine &step = *grid.GetLine(kFirstStepColumn + static_cast<int>(s));
    for (int pin = 1; pin <= package.pinCount; ++pin) {
      TPinsData &cell = *step.GetPin(pin - 1);
      const sim::TPinKind kind = kindOf(pin);
      if (kind == sim::TPinKind::Output || kind == sim::TPinKind::OpenCollector)
        cell.SetExpected(cell.Result);
      cell.Result = LevelX;
    }
  }
}

}  // namespace

std::string GeneratedPackageName(const sim::TChipModel &chip) {
  return "DIP" + std::to_string(chip.PinCount());
}

std::optional<TGeneratedProgram> GenerateProgram(const sim::TChipModel &chip,
                                                 const sim::TPackage &package, TExtStrGr &grid,
                                                 std::string &error) {
  if (package.pinCount < chip.PinCount()) {
    error = "package " + package.name + " has " + std::to_string(package.pinCount) +
            " pins, the chip " + std::to_string(chip.PinCount());
    return std::nullopt;
  }
  TGeneratedProgram program;
  program.chip = chip.Name();
  program.package = package.name;
  std::vector<std::vector<TVector>> sequences;
  const std::vector<TBlock> blocks = FindBlocks(chip);
  for (const TBlock &block : blocks) {
    if (block.inputPins.size() > kMaxBlockInputs) {
      error = "a block of " + std::to_string(block.inputPins.size()) + " inputs is too large";
      return std::nullopt;
    }
    TGeneratedBlock info;
    info.inputs = PinNames(chip, block.inputPins);
    info.outputs = PinNames(chip, block.outputPins);
    info.memoryBits = static_cast<int>(block.stateSignals.size());
    for (int rule : block.whileRules) {
      std::vector<int> signals;
      AddSignals(chip.Rules()[rule].condition, signals);
      for (size_t i = 0; i < block.inputPins.size(); ++i) {
        const std::string &name = info.inputs[i];
        const bool used = std::find(signals.begin(), signals.end(),
                                    chip.Pin(block.inputPins[i]).signal) != signals.end();
        if (used && std::find(info.asynchronousInputs.begin(), info.asynchronousInputs.end(),
                              name) == info.asynchronousInputs.end())
          info.asynchronousInputs.push_back(name);
      }
    }
    sequences.push_back(block.stateSignals.empty() ? CombinationalSequence(chip, block, info)
                                                   : TStateWalker(chip, block).Walk(info));
    for (const TStuckPin &stuck :
         TStuckPinHunter(chip, block).Complete(sequences.back(), info.faultDirectedSteps))
      info.uncaughtStuckPins.push_back(PinName(chip, stuck.pin) + " at " +
                                       (stuck.level ? "1" : "0"));
    sequences.back() = ControlsApartFromData(chip, block, sequences.back());
    info.steps = static_cast<int>(sequences.back().size());
    program.blocks.push_back(std::move(info));
  }

  // The blocks side by side; one that is done holds its last vector.
  size_t stepCount = 1;
  for (const auto &sequence : sequences) stepCount = std::max(stepCount, sequence.size());
  std::vector<TLevels> steps(stepCount, TLevels(static_cast<size_t>(chip.PinCount()), 0));
  for (size_t b = 0; b < blocks.size(); ++b)
    for (size_t s = 0; s < stepCount; ++s)
      PutVector(blocks[b], sequences[b][std::min(s, sequences[b].size() - 1)], steps[s]);
  program.steps = static_cast<int>(stepCount);

  BuildGrid(chip, package, steps, grid);
  grid.PackageName = package.name;
  const std::string limits = Limits(program.blocks);
  // The new-file dialog's "package, chip, group, surname", so tools find the chip in it.
  grid.Description = package.name + ", " + chip.Name() + ", generated" +
                     (limits.empty() ? "" : " (" + limits + ")") + ", ";
  grid.SetModified(false);
  return program;
}

std::optional<TGeneratedProgram> GenerateProgram(const sim::TChipModel &chip, TExtStrGr &grid,
                                                 std::string &error) {
  const auto package =
      VirtualTesterPackage(sim::FindDataPath("tipdevice.ini"), GeneratedPackageName(chip), error);
  if (!package) return std::nullopt;
  return GenerateProgram(chip, *package, grid, error);
}

std::vector<std::string> CoverageLines(const TGeneratedProgram &program, TLanguage language) {
  const bool russian = language == TLanguage::Russian;
  const auto say = [russian](const char *english, const char *inRussian) {
    return std::string(russian ? inRussian : english);
  };
  const auto count = [](auto n) { return std::to_string(n); };
  std::vector<std::string> lines{
      russian
          ? program.chip + " в корпусе " + program.package + ": шагов: " + count(program.steps) +
                ", блоков, проверяемых одновременно: " + count(program.blocks.size())
          : program.chip + " in " + program.package + ": " + count(program.steps) + " steps, " +
                count(program.blocks.size()) + " blocks side by side"};
  for (size_t b = 0; b < program.blocks.size(); ++b) {
    const TGeneratedBlock &block = program.blocks[b];
    std::string line = say("block ", "блок ") + count(b + 1) + ": " + Joined(block.inputs, " ") +
                       " -> " + Joined(block.outputs, " ") + ": ";
    if (block.memoryBits == 0) {
      line += russian ? "комбинаций входов: " + count(block.combinations) + " из " +
                            count(block.allCombinations)
                      : count(block.combinations) + " of " + count(block.allCombinations) +
                            " input combinations";
      if (block.combinations < block.allCombinations)
        line += say(" (each input changes an output from 0 and from 1)",
                    " (каждый вход меняет выход и с 0, и с 1)");
    } else {
      line += russian ? "битов памяти: " + count(block.memoryBits) +
                            ", достигнуто состояний: " + count(block.statesReached) +
                            (block.statesCut ? " (поиск прерван)" : "") +
                            ", фронтов тактовых входов: " + count(block.clockEdges)
                      : count(block.memoryBits) + " memory bits, " + count(block.statesReached) +
                            " states reached" + (block.statesCut ? " (search cut)" : "") + ", " +
                            count(block.clockEdges) + " clock edges";
      if (!block.asynchronousInputs.empty())
        line += russian
                    ? ", асинхронные входы " + Joined(block.asynchronousInputs, " ") +
                          " (правил установки/сброса, показанных меняющими состояние: " +
                          count(block.asynchronousShown) + " из " + count(block.asynchronousRules) +
                          ")"
                    : ", asynchronous inputs " + Joined(block.asynchronousInputs, " ") + " (" +
                          count(block.asynchronousShown) + " of " + count(block.asynchronousRules) +
                          " set/clear rules shown changing a state)";
      line += block.startsFromReset
                  ? say(", starts with a set/clear", ", начинается с установки/сброса")
                  : say(", starts from power-up", ", начинается с состояния при включении");
    }
    if (block.faultDirectedSteps > 0)
      line += russian ? ", шагов, найденных на модели для обнаружения вывода, залипшего в 0 или "
                        "1: " +
                            count(block.faultDirectedSteps)
                      : ", " + count(block.faultDirectedSteps) +
                            " steps found on the model to catch a pin stuck at 0 or 1 "
                            "(fault-directed)";
    if (!block.uncaughtStuckPins.empty())
      line += say(", no step catches ", ", ни один шаг не обнаруживает залипание ") +
              Joined(block.uncaughtStuckPins, ", ");
    lines.push_back(
        line + (russian ? "; шагов: " + count(block.steps) : "; " + count(block.steps) + " steps"));
  }
  return lines;
}

}  // namespace vantorel::lab
