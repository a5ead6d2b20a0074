// The stopwatch reads the system's time of day (seconds and microseconds).
#include "tools/adtimer.hpp"

// Each query takes a fresh reading into now and measures it against start, which only construction
// and a reset move.
adtimer::adtimer() {
  gettimeofday(&now, nullptr);
  start = now;
}

double adtimer::elapsed_milliseconds(const timeval& from, const timeval& to) {
  long seconds = static_cast<long>(to.tv_sec - from.tv_sec);
  long micros = static_cast<long>(to.tv_usec - from.tv_usec);
  // From 1 s 900000 us to 3 s 100000 us, the differences 2 and -800000 become 1 and 200000, giving
  // 1200 ms.
  if (to.tv_usec < from.tv_usec) {
    seconds -= 1;
    micros += 1000000;
  }
  return static_cast<double>(seconds) * 1000.0 + static_cast<double>(micros) / 1000.0;
}

double adtimer::get_elapsed_time() {
  gettimeofday(&now, nullptr);
  return elapsed_milliseconds(start, now);
}

double adtimer::get_elapsed_time_and_reset() {
  double elapsed = get_elapsed_time();
  // Reusing the reading just measured, not a new one, leaves no gap between successive intervals.
  start = now;
  return elapsed;
}
