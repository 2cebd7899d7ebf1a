// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware's protocol engine on the host: what it asks of the board for each byte stream,
// and what it sends back. The simulated board (tests/diy) proves the same on the silicon.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include "protocol.h"
}

namespace {

// What the engine did to the fake board, one line per call.
std::string gLog;
uint8_t gPins[DIY_BIT_BYTES] = {0x5A, 0x81};

std::string Bits(const uint8_t bits[DIY_BIT_BYTES]) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X", bits[0], bits[1]);
  return text;
}

}  // namespace

extern "C" {
void board_set_directions(const uint8_t bits[DIY_BIT_BYTES]) {
  gLog += "directions " + Bits(bits) + "\n";
}
void board_set_levels(const uint8_t bits[DIY_BIT_BYTES]) {
  gLog += "levels " + Bits(bits) + "\n";
}
void board_read_pins(uint8_t bits[DIY_BIT_BYTES]) {
  bits[0] = gPins[0];
  bits[1] = gPins[1];
}
void board_release_pins(void) {
  gLog += "release\n";
}
void board_send(const char *bytes, uint8_t count) {
  gLog += "send \"" + std::string(bytes, count) + "\"\n";
}
}

namespace {

struct TCase {
  const char *name;
  std::vector<uint8_t> bytes;
  std::string log;
};

void PrintTo(const TCase &row, std::ostream *out) {
  *out << row.name;
}

class Protocol : public testing::TestWithParam<TCase> {};

TEST_P(Protocol, AsksTheBoardAndAnswers) {
  diy_protocol p;
  diy_protocol_init(&p);
  gLog.clear();
  for (uint8_t byte : GetParam().bytes) diy_protocol_receive(&p, byte);
  EXPECT_EQ(gLog, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Protocol,
    testing::Values(
        TCase{"greeting_then_name", {10, 1}, "send \"zelkovar\"\nsend \"diy-uno\"\n"},
        // The discovery of the older model sends 2, 2, 2, 1: each reset releases the pins.
        TCase{"older_model_probe", {2, 2, 2, 1}, "release\nrelease\nrelease\nsend \"diy-uno\"\n"},
        // Payload bytes that look like commands are data: the string is applied whole, once.
        TCase{"payload_bytes_are_not_commands",
              {4, 10, 5, 3, 1, 2},
              "directions 0A 05\nlevels 01 02\n"},
        TCase{"read_answers_both_bytes_of_the_pins", {5}, "send \"\x5A\x81\"\n"},
        TCase{"a_whole_step",
              {4, 0xFF, 0x3F, 3, 0x00, 0x80, 5},
              "directions FF 3F\nlevels 00 80\nsend \"\x5A\x81\"\n"},
        TCase{"unknown_bytes_are_ignored", {0, 6, 9, 11, 0xFF, 13}, ""},
        // A string cut short waits for its last byte; nothing reaches the pins before it.
        TCase{"half_a_string_applies_nothing", {4, 0xFF}, ""}),
    [](const testing::TestParamInfo<TCase> &row) { return std::string(row.param.name); });

}  // namespace
