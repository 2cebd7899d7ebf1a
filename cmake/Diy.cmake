# SPDX-License-Identifier: GPL-3.0-or-later
# The do-it-yourself tester: its firmware needs the AVR tool chain, its simulated board simavr.
# Neither is needed to build the program; without them those targets and their tests are left
# out, and the configure step says so.
#   VANTOREL_DIY_FIRMWARE  the firmware can be built (avr-gcc, avr-libc, avr-objcopy, avr-size)
#   VANTOREL_DIY_BOARD     the simulated board can be built too (simavr and libelf)

set(VANTOREL_DIY_FIRMWARE OFF)
set(VANTOREL_DIY_BOARD OFF)
if(NOT VANTOREL_DIY)
  return()
endif()

find_program(AVR_GCC avr-gcc)
find_program(AVR_OBJCOPY avr-objcopy)
find_program(AVR_SIZE avr-size)
find_path(AVR_LIBC_INCLUDE avr/io.h PATHS /usr/lib/avr/include /usr/avr/include NO_DEFAULT_PATH)
if(AVR_GCC AND AVR_OBJCOPY AND AVR_SIZE AND AVR_LIBC_INCLUDE)
  set(VANTOREL_DIY_FIRMWARE ON)
else()
  message(STATUS "Arduino Uno firmware and its tests skipped: install gcc-avr, binutils-avr and "
                 "avr-libc (scripts/setup does)")
  return()
endif()

find_path(SIMAVR_INCLUDE simavr/sim_avr.h)
find_library(SIMAVR_LIBRARY simavr)
find_library(ELF_LIBRARY elf)
if(SIMAVR_INCLUDE AND SIMAVR_LIBRARY AND ELF_LIBRARY)
  set(VANTOREL_DIY_BOARD ON)
else()
  message(STATUS "Simulated Arduino Uno board and its tests skipped: install libsimavr-dev and "
                 "libelf-dev (scripts/setup does)")
endif()
