// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtTimer.h"

namespace vantorel {

TQtTimer::TQtTimer() {
  // Millisecond pacing: the runner's 50 ms read wait must not drift by a coarse timer's 5 %.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (OnTimer) OnTimer();
  });
  Restart();
}

void TQtTimer::Restart() {
  if (Enabled() && Interval() > 0) {
    timer_.start(Interval());
  } else {
    timer_.stop();
  }
}

}  // namespace vantorel
