// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/Cp1251Filter.h"

namespace vantorel {
namespace {

TEST(KeptCp1251, KeepsWhatTheCodePageHoldsAndReplacesOrDropsTheRest) {
  struct Row {
    const char *name;
    std::string_view utf8;
    std::string dropped;   // without a replacement
    std::string replaced;  // with '?'
  };
  const Row rows[] = {
      {"ascii", "A1 b", "A1 b", "A1 b"},
      {"cyrillic", "\xD0\x96\xD1\x91", "\xC6\xB8", "\xC6\xB8"},            // Жё
      {"high bytes", "\xE2\x84\x96\xE2\x82\xAC", "\xB9\x88", "\xB9\x88"},  // №€
      {"foreign",
       "a\xE2\x88\x9E"
       "b\xF0\x9F\x98\x80",
       "ab", "a?b?"},  // ∞, an emoji
      {"malformed",
       "a\xFF\xD0"
       "b",
       "ab", "a??b"},
      {"truncated at the end", "a\xD0", "a", "a?"},
      // An over-long '/' comes out as the '/' it spells, which later checks then see.
      {"over-long", "\xC0\xAF", "/", "/"},
      {"empty", "", "", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KeptCp1251(row.utf8), row.dropped);
    EXPECT_EQ(KeptCp1251(row.utf8, '?'), row.replaced);
  }
}

}  // namespace
}  // namespace vantorel
