// SPDX-License-Identifier: GPL-3.0-or-later
/* The Arduino Uno (ATmega328P, 16 MHz) as a 16-bit pin-driver tester: its pin map, its serial
 * line and its main loop. Each tester bit is one I/O pin: its DDR bit is the direction, its
 * PORT bit the driven level or, on a read pin, the internal pull-up; its PIN bit is what the
 * tester reads. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <avr/wdt.h>
#include <util/atomic.h>

#include "protocol.h"

#ifndef BAUD
#define BAUD 9600
#endif
#include <util/setbaud.h>

enum { PORT_INDEX_D, PORT_INDEX_B, PORT_INDEX_C, PORT_COUNT };

/* Tester bits 1 ... 16 in socket order: D2 ... D13, then A0 ... A3. D0 and D1 carry the serial
 * line; A4 and A5 stay free for a later extension. */
static const struct {
  uint8_t port;
  uint8_t mask;
} pin_map[DIY_BIT_COUNT] = {
    {PORT_INDEX_D, _BV(2)}, /* D2 */ {PORT_INDEX_D, _BV(3)},  /* D3 */
    {PORT_INDEX_D, _BV(4)}, /* D4 */ {PORT_INDEX_D, _BV(5)},  /* D5 */
    {PORT_INDEX_D, _BV(6)}, /* D6 */ {PORT_INDEX_D, _BV(7)},  /* D7 */
    {PORT_INDEX_B, _BV(0)}, /* D8 */ {PORT_INDEX_B, _BV(1)},  /* D9 */
    {PORT_INDEX_B, _BV(2)}, /* D10 */ {PORT_INDEX_B, _BV(3)}, /* D11 */
    {PORT_INDEX_B, _BV(4)}, /* D12 */ {PORT_INDEX_B, _BV(5)}, /* D13 */
    {PORT_INDEX_C, _BV(0)}, /* A0 */ {PORT_INDEX_C, _BV(1)},  /* A1 */
    {PORT_INDEX_C, _BV(2)}, /* A2 */ {PORT_INDEX_C, _BV(3)},  /* A3 */
};

/* The pins of each port that belong to the tester; the others are never touched. */
static const uint8_t tester_mask[PORT_COUNT] = {0xFC, 0x3F, 0x0F};

/* One value per port from a bit string. */
static void spread(const uint8_t bits[DIY_BIT_BYTES], uint8_t value[PORT_COUNT]) {
  for (uint8_t i = 0; i < PORT_COUNT; ++i) value[i] = 0;
  for (uint8_t b = 0; b < DIY_BIT_COUNT; ++b)
    if (bits[b / 8] & _BV(b % 8)) value[pin_map[b].port] |= pin_map[b].mask;
}

static void write_tester_bits(volatile uint8_t *reg_d, volatile uint8_t *reg_b,
                              volatile uint8_t *reg_c, const uint8_t value[PORT_COUNT]) {
  *reg_d = (*reg_d & ~tester_mask[PORT_INDEX_D]) | value[PORT_INDEX_D];
  *reg_b = (*reg_b & ~tester_mask[PORT_INDEX_B]) | value[PORT_INDEX_B];
  *reg_c = (*reg_c & ~tester_mask[PORT_INDEX_C]) | value[PORT_INDEX_C];
}

void board_set_directions(const uint8_t bits[DIY_BIT_BYTES]) {
  uint8_t value[PORT_COUNT];
  spread(bits, value);
  write_tester_bits(&DDRD, &DDRB, &DDRC, value);
}

void board_set_levels(const uint8_t bits[DIY_BIT_BYTES]) {
  uint8_t value[PORT_COUNT];
  spread(bits, value);
  write_tester_bits(&PORTD, &PORTB, &PORTC, value);
}

void board_read_pins(uint8_t bits[DIY_BIT_BYTES]) {
  const uint8_t pins[PORT_COUNT] = {PIND, PINB, PINC};
  for (uint8_t i = 0; i < DIY_BIT_BYTES; ++i) bits[i] = 0;
  for (uint8_t b = 0; b < DIY_BIT_COUNT; ++b)
    if (pins[pin_map[b].port] & pin_map[b].mask) bits[b / 8] |= _BV(b % 8);
}

void board_release_pins(void) {
  static const uint8_t none[PORT_COUNT] = {0, 0, 0};
  /* Stop driving first, then switch the pull-ups off. */
  write_tester_bits(&DDRD, &DDRB, &DDRC, none);
  write_tester_bits(&PORTD, &PORTB, &PORTC, none);
}

/* Both directions of the serial line run on interrupts through a ring each, so the processor
 * sleeps while bytes cross the line. The program sends at most seven bytes before it waits for
 * an answer, and no answer is longer than eight, so neither ring can fill in use. */
#define RING_SIZE 16
struct ring {
  volatile uint8_t bytes[RING_SIZE];
  volatile uint8_t head; /* written by the producer only */
  volatile uint8_t tail; /* written by the consumer only */
};
static struct ring rx, tx;

static uint8_t ring_next(uint8_t index) {
  return (uint8_t)((index + 1) % RING_SIZE);
}

ISR(USART_RX_vect) {
  /* The error flags belong to the byte in UDR0, so they are read first. A damaged byte (line
   * noise, a wrong baud rate) or one after a lost byte could be taken for a command or land in
   * a bit string and drive pins: it is dropped. */
  const uint8_t status = UCSR0A;
  uint8_t byte = UDR0;
  if (status & (_BV(FE0) | _BV(DOR0) | _BV(UPE0))) return;
  uint8_t next = ring_next(rx.head);
  if (next != rx.tail) { /* a full ring drops the byte, as the receiver's own overrun would */
    rx.bytes[rx.head] = byte;
    rx.head = next;
  }
}

ISR(USART_UDRE_vect) {
  if (tx.tail == tx.head) {
    UCSR0B &= (uint8_t)~_BV(UDRIE0);
    return;
  }
  UDR0 = tx.bytes[tx.tail];
  tx.tail = ring_next(tx.tail);
}

void board_send(const char *bytes, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t next = ring_next(tx.head);
    while (next == tx.tail) {
    }
    tx.bytes[tx.head] = (uint8_t)bytes[i];
    tx.head = next;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE) {
      UCSR0B |= _BV(UDRIE0);
    }
  }
}

static void serial_init(void) {
  UBRR0H = UBRRH_VALUE;
  UBRR0L = UBRRL_VALUE;
#if USE_2X
  UCSR0A = _BV(U2X0);
#else
  UCSR0A = 0;
#endif
  UCSR0C = _BV(UCSZ01) | _BV(UCSZ00); /* 8N1 */
  UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

/* After a watchdog reset the watchdog stays on while its reset flag is set, and would reset the
 * board every 16 ms for good: the flags are cleared and the watchdog switched off first. */
static void watchdog_off(void) {
  MCUSR = 0;
  wdt_disable();
}

int main(void) {
  struct diy_protocol protocol;
  watchdog_off();
  board_release_pins();
  diy_protocol_init(&protocol);
  serial_init();
  set_sleep_mode(SLEEP_MODE_IDLE);
  sei();
  for (;;) {
    cli();
    if (rx.tail == rx.head) {
      /* sei then sleep: the interrupt that ends the wait cannot slip in between. */
      sleep_enable();
      sei();
      sleep_cpu();
      sleep_disable();
      continue;
    }
    sei();
    uint8_t byte = rx.bytes[rx.tail];
    rx.tail = ring_next(rx.tail);
    diy_protocol_receive(&protocol, byte);
  }
}
