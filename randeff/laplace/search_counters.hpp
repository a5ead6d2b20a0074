// A quasi-Newton state made ready for a new search over the random effects:
// its iteration and evaluation counters, flags and return code cleared.
#pragma once

#include "minimizers/fmm.hpp"

inline void clear_search_counters(fmm& m) {
  m.iter = 0;
  m.ifn = 0;
  m.ireturn = 0;
  m.ialph = 0;
  m.ihang = 0;
  m.ihflag = 0;
}
