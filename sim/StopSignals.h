// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a program that serves a pseudo-terminal (the virtual tester, the simulated board) is
// stopped: SIGINT, SIGTERM and SIGHUP are blocked outside its wait, so one can only land inside
// ppoll, and are remembered; SIGPIPE is ignored, so a reader of stderr that goes away cannot end
// the program before it removes its link.

#include <signal.h>

namespace vantorel::sim {

// Installs the handlers and blocks the stop signals; returns the mask to wait with (ppoll).
sigset_t InstallStopSignals();

// The stop signal that came, 0 while none has.
int StopSignal();

}  // namespace vantorel::sim
