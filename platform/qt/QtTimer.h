// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TTimer on QTimer: ticks arrive through the Qt event loop of the thread that made it,
// also while a modal dialog runs its own loop.

#include <QTimer>

#include "platform/Timer.h"

namespace vantorel {

class TQtTimer : public TTimer {
 public:
  TQtTimer();

 protected:
  void Restart() override;

 private:
  QTimer timer_;
};

}  // namespace vantorel
