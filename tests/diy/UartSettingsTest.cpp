// SPDX-License-Identifier: GPL-3.0-or-later
// Which serial port settings the simulated board accepts: 9600 baud within 2 % and 8N1 only.

#include <gtest/gtest.h>

#include "hw/uno-sim/UartSettings.h"

namespace vantorel::uno {
namespace {

constexpr uint8_t kDoubleSpeed = 0x02;  // UCSR0A: U2X0
constexpr uint8_t kEnabled = 0x98;      // UCSR0B: RXEN0, TXEN0, RXCIE0
constexpr uint8_t k8N1 = 0x06;          // UCSR0C: asynchronous, no parity, 1 stop bit, 8 bits

struct TCase {
  const char *name;
  TUartRegisters registers;
  std::string mismatch;  // a part of the refusal; empty: accepted
};

void PrintTo(const TCase &row, std::ostream *out) {
  *out << row.name;
}

class Uart : public testing::TestWithParam<TCase> {};

TEST_P(Uart, AcceptsOnly9600Baud8N1) {
  const std::optional<std::string> mismatch = UartMismatch(GetParam().registers, 16'000'000);
  if (GetParam().mismatch.empty()) {
    EXPECT_FALSE(mismatch) << *mismatch;
  } else {
    ASSERT_TRUE(mismatch);
    EXPECT_NE(mismatch->find(GetParam().mismatch), std::string::npos) << *mismatch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Uart,
    testing::Values(TCase{"the_firmwares_own", {103, 0, kEnabled, k8N1}, ""},
                    TCase{"double_speed_divisor", {207, kDoubleSpeed, kEnabled, k8N1}, ""},
                    TCase{"slow_within_2_percent", {105, 0, kEnabled, k8N1}, ""},
                    TCase{"slow_beyond_2_percent", {106, 0, kEnabled, k8N1}, "9346 baud"},
                    TCase{"19200_baud", {51, 0, kEnabled, k8N1}, "19231 baud"},
                    TCase{"double_speed_bit_on_the_9600_divisor",
                          {103, kDoubleSpeed, kEnabled, k8N1},
                          "19231 baud"},
                    TCase{"serial_port_never_set_up", {0, 0, 0, k8N1}, "1000000 baud"},
                    TCase{"synchronous", {103, 0, kEnabled, 0x46}, "not asynchronous"},
                    TCase{"seven_data_bits", {103, 0, kEnabled, 0x04}, "8 data bits"},
                    TCase{"nine_data_bits", {103, 0, kEnabled | 0x04, k8N1}, "8 data bits"},
                    TCase{"even_parity", {103, 0, kEnabled, 0x26}, "parity"},
                    TCase{"two_stop_bits", {103, 0, kEnabled, 0x0E}, "two stop bits"}),
    [](const testing::TestParamInfo<TCase> &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vantorel::uno
