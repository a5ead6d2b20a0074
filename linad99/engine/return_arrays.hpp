// The ring of temporary results. Scalar operators write their results into
// the next temporary of the current level instead of creating variables; a
// temporary stays valid for the next RETURN_ARRAYS_SIZE - 1 results of its
// level. Operations that compute through scalar operators enter a level of
// their own, so their temporaries never overwrite their caller's.
#pragma once

#include "variables/prevariable.hpp"

// The next temporary of the current level, reused cyclically.
inline prevariable& next_return_temporary() {
  dvariable*& p = gradient_structure::RETURN_PTR;
  if (++p > gradient_structure::MAX_RETURN) p = gradient_structure::MIN_RETURN;
  return *p;
}

void RETURN_ARRAYS_INCREMENT();
void RETURN_ARRAYS_DECREMENT();
