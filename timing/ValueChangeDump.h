// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A timeline written as a value change dump (IEEE 1364), which waveform viewers open. Time is
// the step number: step n holds from time n to time n + 1. Three scopes under "program" hold one
// 1-bit wire per pin each:
//   pins      the level at the pin: driven on a driven pin, read back on a read pin
//   expected  the level a read pin must read (x on a driven pin or when nothing is expected)
//   mismatch  1 where the pin's result disagreed with what the step gave it, else 0
// x stands for "nothing": no result yet, nothing expected.

#include <string>
#include <string_view>

#include "timing/TimingDiagram.h"

namespace vantorel {

// The whole dump. date goes into the $date section, without any '$'.
std::string ValueChangeDump(const TTimeline &timeline, std::string_view date);

// The wire name of pin: "p" and the pin number, then "_" and the name with Russian letters
// spelt in Latin ones and every other character outside [A-Za-z0-9_] made "_" ("p3_1Y",
// "p5_Vkhod_A"). Never empty, never holds white space or a character a dump gives meaning to.
std::string VcdSignalName(int pin, std::string_view name);

}  // namespace vantorel
