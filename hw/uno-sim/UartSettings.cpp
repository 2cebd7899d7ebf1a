// SPDX-License-Identifier: GPL-3.0-or-later
#include "hw/uno-sim/UartSettings.h"

#include <cmath>
#include <cstdio>

namespace vantorel::uno {
namespace {

constexpr uint8_t kDoubleSpeed = 1 << 1;      // UCSR0A: U2X0
constexpr uint8_t kNinthDataBit = 1 << 2;     // UCSR0B: UCSZ02
constexpr uint8_t kModeBits = 0b1100'0000;    // UCSR0C: UMSEL01:0, 00 asynchronous
constexpr uint8_t kParityBits = 0b0011'0000;  // UCSR0C: UPM01:0, 00 none
constexpr uint8_t kTwoStopBits = 1 << 3;      // UCSR0C: USBS0
constexpr uint8_t kSizeBits = 0b0000'0110;    // UCSR0C: UCSZ01:0, 11 with UCSZ02 0: 8 bits

}  // namespace

double BaudRate(const TUartRegisters &registers, uint32_t clockHz) {
  const double divisor = (registers.controlA & kDoubleSpeed) ? 8.0 : 16.0;
  return clockHz / (divisor * (registers.ubrr + 1.0));
}

std::optional<std::string> UartMismatch(const TUartRegisters &registers, uint32_t clockHz) {
  const double baud = BaudRate(registers, clockHz);
  if (std::abs(baud / kLineBaud - 1.0) > kBaudTolerance) {
    char text[96];
    std::snprintf(text, sizeof text, "its serial line runs at %.0f baud, not %u (within 2 %%)",
                  baud, kLineBaud);
    return text;
  }
  if ((registers.controlC & kModeBits) != 0) return "its serial line is not asynchronous";
  if ((registers.controlC & kSizeBits) != kSizeBits || (registers.controlB & kNinthDataBit) != 0)
    return "its serial line does not carry 8 data bits";
  if ((registers.controlC & kParityBits) != 0) return "its serial line sends a parity bit";
  if ((registers.controlC & kTwoStopBits) != 0) return "its serial line sends two stop bits";
  return std::nullopt;
}

}  // namespace vantorel::uno
