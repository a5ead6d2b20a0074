// Out-of-line failure report of the vector positions.
#include "recording/saved_positions.hpp"

#include "engine/exit_hooks.hpp"

void dvar_vector_position::report_index_out_of_bounds() {
  ad_fatal("Error -- Index out of bounds in\n"
           "double_and_int& dvar_vector_position::operator () (BOR_CONST int& i)\n",
           1);
}
