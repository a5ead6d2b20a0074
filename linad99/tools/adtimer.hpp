// A wall-clock stopwatch in milliseconds. The estimation framework uses it
// for its timing option and to time the minimiser.
#pragma once

#include <sys/time.h>

class adtimer {
  timeval now;    // the last reading
  timeval start;  // the last start or reset

 public:
  // Reads the clock into now and start.
  adtimer();
  // Milliseconds since the start.
  double get_elapsed_time();
  // As get_elapsed_time, then the reading becomes the new start.
  double get_elapsed_time_and_reset();

  // Milliseconds from one reading to a later one: whole seconds times 1000
  // plus microseconds over 1000, borrowing a second when the later reading's
  // microseconds are the smaller.
  static double elapsed_milliseconds(const timeval& from, const timeval& to);
};
