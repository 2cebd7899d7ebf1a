// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The checks the fuzzers run on one input. They are a library of their own, built in the normal
// build too, so that the seed files (tests/data/fuzz-seeds) run through the very same checks as
// a regression test without clang or libFuzzer.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel::fuzz {

// Feeds bytes to the tag reader: every search must agree with the literal recursive search, and
// the getters and child readers must stay inside their texts. What went wrong; empty when
// nothing did.
std::string CheckTagReader(std::string_view bytes);

// Loads bytes as .cfa file contents into a real grid. When they load, the program must keep the
// grid's invariants, and whatever the program writes must read back to the same program: the
// written file loads without a message, and writing it again gives the same bytes. What went
// wrong; empty when nothing did.
std::string CheckCfaRoundTrip(std::string_view bytes);

// The bounds of the descriptions CheckChipDescription takes past the parser: generating and
// grading grow with the inputs, memory bits and rules (a chip of 8 inputs and 2 memory bits,
// most of its faults untestable, takes over 30 s under the sanitizers), and a fuzzer's input
// must finish within its time bound. Even within these, proving untestable faults may take 2 s
// in a release build and 20 times that under the sanitizers. Larger descriptions are parsed
// only, and pass.
constexpr int kMaxCheckedPins = 16;
constexpr int kMaxCheckedInputs = 6;
constexpr int kMaxCheckedMemoryBits = 4;
constexpr int kMaxCheckedRules = 16;
constexpr std::size_t kMaxCheckedBytes = 2048;

// Parses bytes as a chip description: a refused one must say why, naming a line of the text or
// the whole file. A parsed chip within the bounds above must get a program from the generator or
// a refusal that says why; the program, written as a .cfa file, must load back without a
// message, pass the good chip and detect every fault some program can detect. What went wrong;
// empty when nothing did.
std::string CheckChipDescription(std::string_view bytes);

// For a fuzzer's entry: prints a failure to stderr and aborts, so that libFuzzer keeps the
// input; 0 when there is none.
int AbortOnFailure(const std::string &failure);

}  // namespace vantorel::fuzz
