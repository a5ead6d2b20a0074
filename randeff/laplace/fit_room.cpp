// Widening the engine's room for a random-effects fit (see the header).
#include "laplace/fit_room.hpp"

#include "cmdline/option_match.hpp"
#include "engine/array_memory_block.hpp"
#include "engine/engine_room.hpp"
#include "engine/gradient_structure.hpp"
#include "program/ad_comm.hpp"

namespace {

// Bytes of the array memory block counted for each variable: its own cell
// and those of the vectors and matrices computed from it while it lives (a
// gradient, a step, a Cholesky factor's row share). Room that stays unused
// costs address space only.
constexpr unsigned long bytes_per_variable = 16 * 16;
// Room for the fixed-size work of an evaluation around the counted part.
constexpr unsigned long spare_bytes = 1UL << 20;

bool user_set(const char* option) {
  int nopt = 0;
  return option_match(ad_comm::argc, ad_comm::argv, option, nopt) >= 0;
}

}  // namespace

void make_room_for_variables(int n) {
  if (gradient_structure::instances == 0 || n <= 0) return;
  const unsigned long need = gradient_structure::ARR_LIST1->last_offset +
                             static_cast<unsigned long>(n) * bytes_per_variable + spare_bytes;
  if (user_set("-ams")) {
    engine_room::note_array_memory_need(need);
  } else {
    engine_room::widen_array_memory(need);
  }
}

void make_room_for_independent_variables(int n) {
  if (gradient_structure::instances == 0 || n <= 0) return;
  make_room_for_variables(n);
  if (!user_set("-mno")) engine_room::widen_independent_variables(static_cast<unsigned int>(n));
}
