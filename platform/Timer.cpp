// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Timer.h"

#include <thread>

namespace vantorel {

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void TTimer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}

bool TManualTimer::Fire() {
  if (!Enabled()) return false;
  // A periodic timer counts the next period from this tick.
  countdownStart_ = Clock::now();
  if (OnTimer) OnTimer();
  return true;
}

void TManualTimer::Restart() {
  countdownStart_ = Clock::now();
}

void RunTimerLoop(TManualTimer &timer) {
  while (timer.Enabled() && timer.Interval() > 0) {
    std::this_thread::sleep_until(timer.Due());
    timer.Fire();
  }
}

}  // namespace vantorel
