// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "platform/qt/QtTimer.h"

namespace vantorel {
namespace {

// Generous limits: the machine may be loaded or sanitized; nothing here measures time.
constexpr int kWaitLimitMs = 10000;
// How long a timer that must stay silent is given to tick, many times its interval.
constexpr int kQuietMs = 150;
constexpr int kShortIntervalMs = 5;

TEST(QtTimer, StartsDisabledWithTheDefaultIntervalAndNeverTicksWhileDisabled) {
  TQtTimer timer;
  int ticks = 0;
  timer.OnTimer = [&ticks] { ++ticks; };
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  timer.SetInterval(kShortIntervalMs);
  QTest::qWait(kQuietMs);
  EXPECT_EQ(ticks, 0);
}

TEST(QtTimer, TicksRepeatedlyWhileEnabledAndStopsWhenDisabledInsideATick) {
  TQtTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    if (++ticks == 3) timer.SetEnabled(false);
  };
  timer.SetInterval(kShortIntervalMs);
  timer.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, kWaitLimitMs));
  QTest::qWait(kQuietMs);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.Enabled());
}

TEST(QtTimer, AnIntervalOfZeroOrLessKeepsAnEnabledTimerQuietUntilItIsPositive) {
  for (const int quietInterval : {0, -1}) {
    SCOPED_TRACE(quietInterval);
    TQtTimer timer;
    int ticks = 0;
    timer.OnTimer = [&ticks] { ++ticks; };
    timer.SetInterval(quietInterval);
    timer.SetEnabled(true);
    QTest::qWait(kQuietMs);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.Enabled());
    timer.SetInterval(kShortIntervalMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, kWaitLimitMs));
  }
}

TEST(QtTimer, AnIntervalSetInsideATickTakesOverFromTheNextTick) {
  TQtTimer timer;
  int ticks = 0;
  // The first tick turns the timer quiet through its interval alone.
  timer.OnTimer = [&] {
    ++ticks;
    timer.SetInterval(0);
  };
  timer.SetInterval(kShortIntervalMs);
  timer.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }, kWaitLimitMs));
  QTest::qWait(kQuietMs);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 0);
}

// A tick that runs a loop of its own (a message box) must not be entered again.
TEST(QtTimer, NeverTicksInsideAnotherTick) {
  TQtTimer timer;
  int depth = 0;
  int deepest = 0;
  int ticks = 0;
  timer.OnTimer = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (++ticks == 1) QTest::qWait(kQuietMs);
    --depth;
  };
  timer.SetInterval(kShortIntervalMs);
  timer.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, kWaitLimitMs));
  timer.SetEnabled(false);
  EXPECT_EQ(deepest, 1);
}

TEST(QtTimer, WithoutAHandlerTicksHarmlesslyAndATimerDestroyedEnabledNeverTicksAgain) {
  int ticks = 0;
  {
    TQtTimer silent;
    silent.SetInterval(1);
    silent.SetEnabled(true);
    TQtTimer counting;
    counting.OnTimer = [&ticks] { ++ticks; };
    counting.SetInterval(1);
    counting.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, kWaitLimitMs));
  }
  const int atDestruction = ticks;
  QTest::qWait(50);
  EXPECT_EQ(ticks, atDestruction);
}

}  // namespace
}  // namespace vantorel
