// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes to the chip description parser: a refusal must say why, and a chip it takes
// must get a program from the generator, or a refusal that says why, that reloads from its file
// and is right for its chip.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  return vantorel::fuzz::AbortOnFailure(
      vantorel::fuzz::CheckChipDescription({reinterpret_cast<const char *>(data), size}));
}
