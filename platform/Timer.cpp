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
  RunTimerLoop(std::vector<TManualTimer *>{&timer});
}

void RunTimerLoop(const std::vector<TManualTimer *> &timers) {
  for (;;) {
    TManualTimer *next = nullptr;
    for (TManualTimer *timer : timers)
      if (timer->Enabled() && timer->Interval() > 0 && (next == nullptr || timer->Due() < next->Due()))
        next = timer;
    if (next == nullptr) return;
    std::this_thread::sleep_until(next->Due());
    next->Fire();
  }
}

}  // namespace vantorel
