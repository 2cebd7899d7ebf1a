// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/StopSignals.h"

#include <initializer_list>

namespace vantorel::sim {
namespace {

volatile sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) {
  gStopSignal = signal;
}

}  // namespace

sigset_t InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigset_t stops, waitMask;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(s, &action, nullptr);
    sigaddset(&stops, s);
  }
  signal(SIGPIPE, SIG_IGN);
  sigprocmask(SIG_BLOCK, &stops, &waitMask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitMask, s);
  return waitMask;
}

int StopSignal() {
  return gStopSignal;
}

}  // namespace vantorel::sim
