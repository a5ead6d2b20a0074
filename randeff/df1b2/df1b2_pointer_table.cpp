// The bounded matrices' table of elements.
#include "df1b2/df1b2_pointer_table.hpp"

#include "engine/exit_hooks.hpp"

// Refuses row 0 as well, which exists only so that k indexes both vectors unshifted: n = 3 gives
// size 4.
void df1b2_pointer_table::set(int k, const df1b2variable* element, int index) {
  if (k < 1 || k >= static_cast<int>(element_.size())) {
    ad_fatal("Row beyond the bounds of the df1b2 pointer table\n", 1);
    return;
  }
  element_[k] = element;
  index_[k] = index;
}
