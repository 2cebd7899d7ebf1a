// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/System.h"

namespace vantorel {
namespace {

struct DecodeCase {
  const char *name;
  std::string_view bytes;
  std::optional<char32_t> codePoint;  // nothing: malformed at position 0
  std::size_t length;                 // bytes consumed when decoded
};

void PrintTo(const DecodeCase &c, std::ostream *os) {
  *os << c.name;
}

class DecodeUtf8Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, DecodesOneSequenceOrLeavesThePositionAlone) {
  const DecodeCase &c = GetParam();
  // A prefix checks that decoding starts at pos, not at the text's start.
  const std::string text = "z" + std::string(c.bytes);
  std::size_t pos = 1;
  const std::optional<char32_t> decoded = DecodeUtf8(text, pos);
  EXPECT_EQ(decoded, c.codePoint);
  EXPECT_EQ(pos, 1 + (c.codePoint ? c.length : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8Test,
    testing::Values(DecodeCase{"Ascii", "A!", U'A', 1},
                    DecodeCase{"TwoBytes", "\xD0\x96x", U'\u0416', 2},
                    DecodeCase{"ThreeBytes", "\xE2\x84\x96", U'\u2116', 3},
                    DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
                    DecodeCase{"OverLongCommaGivesItsCodePoint", "\xC0\xAC", U',', 2},
                    DecodeCase{"StrayContinuation",
                               "\x80"
                               "A",
                               std::nullopt, 0},
                    DecodeCase{"LeadWithoutSequence",
                               "\xFF"
                               "A",
                               std::nullopt, 0},
                    DecodeCase{"CutAtTheEnd", "\xE2\x84", std::nullopt, 0},
                    DecodeCase{"CutByAnAsciiByte",
                               "\xE2"
                               "A\x96",
                               std::nullopt, 0}),
    [](const testing::TestParamInfo<DecodeCase> &row) { return std::string(row.param.name); });

TEST(Cp1251Test, EveryByteDecodesAndEncodesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::optional<std::string> back = Utf8ToCp1251(Cp1251ToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(Cp1251Test, TextTheCodePageCannotHoldIsRefusedWhole) {
  EXPECT_EQ(Utf8ToCp1251("\xD0\x81\xD0\xB6 \xE2\x84\x96"), std::string("\xA8\xE6 \xB9"));  // Ёж №
  EXPECT_EQ(Utf8ToCp1251("a\xE2\x86\x92"), std::nullopt);                                  // arrow
  EXPECT_EQ(Utf8ToCp1251("a\xD0"), std::nullopt);                                          // cut
}

}  // namespace
}  // namespace vantorel
