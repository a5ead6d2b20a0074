// Widening the engine's room (see the header).
#include "engine/engine_room.hpp"

#include <algorithm>

#include "engine/array_memory_block.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/independent_variables.hpp"

namespace {

unsigned long array_need = 0;

}  // namespace

namespace engine_room {

bool widen_array_memory(unsigned long bytes) {
  note_array_memory_need(bytes);
  return widen_array_memory_block(bytes);
}

void widen_independent_variables(unsigned int n) {
  if (n <= gradient_structure::MAX_NVAR_OFFSET) return;
  indvar_offset_list& list = *gradient_structure::INDVAR_LIST;
  // The list holds only the addresses of the vector made last from the
  // independent variables, which is made again before the next sweep.
  double** wider = new double*[n]();
  std::copy(list.address, list.address + gradient_structure::MAX_NVAR_OFFSET, wider);
  delete[] list.address;
  list.address = wider;
  gradient_structure::MAX_NVAR_OFFSET = n;
}

void note_array_memory_need(unsigned long bytes) { array_need = std::max(array_need, bytes); }

unsigned long array_memory_needed() { return array_need; }

}  // namespace engine_room
