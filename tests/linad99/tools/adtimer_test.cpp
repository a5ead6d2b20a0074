// The wall-clock stopwatch: the millisecond arithmetic on two readings, and a
// live reading across a short sleep and a reset.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Adtimer, ElapsedMillisecondsBorrowsASecondWhenNeeded) {
  struct Case {
    timeval from;
    timeval to;
    double ms;
  };
  const Case cases[] = {
      {{10, 900000}, {12, 100000}, 1200.0},
      {{10, 100000}, {12, 900000}, 2800.0},
      {{5, 250000}, {5, 250000}, 0.0},
      {{0, 0}, {1, 500}, 1000.5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(adtimer::elapsed_milliseconds(c.from, c.to), c.ms) << c.ms;
  }
}

TEST(Adtimer, MeasuresSinceTheStartOrTheLastReset) {
  adtimer timer;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double first = timer.get_elapsed_time();
  EXPECT_GE(first, 100.0);
  EXPECT_LT(first, 10000.0);
  double at_reset = timer.get_elapsed_time_and_reset();
  EXPECT_GE(at_reset, first);
  EXPECT_LT(timer.get_elapsed_time(), at_reset);
}
