// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the firmware set its USART up for the program's line: 9600 baud, 8 data bits, no
// parity, one stop bit. A board on another rate or frame would only answer noise on a real
// line, so the simulated board must not answer the program cleanly with it.

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::uno {

// The ATmega328P's USART 0 registers that decide the line's rate and frame.
struct TUartRegisters {
  uint16_t ubrr = 0;     // UBRR0H:UBRR0L
  uint8_t controlA = 0;  // UCSR0A (U2X0)
  uint8_t controlB = 0;  // UCSR0B (UCSZ02)
  uint8_t controlC = 0;  // UCSR0C (mode, parity, stop bits, UCSZ01:0)
};

inline constexpr uint32_t kLineBaud = 9600;
inline constexpr double kBaudTolerance = 0.02;

// The baud rate those registers give at clockHz.
double BaudRate(const TUartRegisters &registers, uint32_t clockHz);

// What makes the line differ from 9600 baud (within 2 %) 8N1, or nothing when it does not.
std::optional<std::string> UartMismatch(const TUartRegisters &registers, uint32_t clockHz);

}  // namespace vantorel::uno
