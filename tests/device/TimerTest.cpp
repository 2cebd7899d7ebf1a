// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Timer.h"

namespace vantorel {
namespace {

TEST(ManualTimer, FiresOnlyWhileEnabled) {
  TManualTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  EXPECT_FALSE(timer.Fire());
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Fire());
  EXPECT_TRUE(timer.Fire());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Fire());
  EXPECT_EQ(ticks, 2);
}

TEST(ManualTimer, LoopTicksOnScheduleUntilATickDisablesIt) {
  TManualTimer timer;
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&] {
    if (++ticks == 3) timer.SetEnabled(false);
  };
  timer.SetEnabled(true);
  const auto start = std::chrono::steady_clock::now();
  RunTimerLoop(timer);
  EXPECT_EQ(ticks, 3);
  // Three periods of 10 ms at the least; no upper bound here (timing is for benchmarks).
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(ManualTimer, LoopReturnsAtOnceWhenDisabledOrNeverTicking) {
  TManualTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  RunTimerLoop(timer);
  timer.SetInterval(0);
  timer.SetEnabled(true);
  RunTimerLoop(timer);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace vantorel
