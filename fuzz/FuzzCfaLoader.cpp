// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes to the .cfa loader as file contents, into a real grid: no input may crash,
// leak or leave the grid broken, and whatever the program writes must read back the same.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  return vantorel::fuzz::AbortOnFailure(
      vantorel::fuzz::CheckCfaRoundTrip({reinterpret_cast<const char *>(data), size}));
}
