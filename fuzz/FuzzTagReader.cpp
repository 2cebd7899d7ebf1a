// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes to the tag reader: every search must agree with the literal recursive search,
// and the getters and child readers must stay inside their texts.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  return vantorel::fuzz::AbortOnFailure(
      vantorel::fuzz::CheckTagReader({reinterpret_cast<const char *>(data), size}));
}
