// How many bytes of each stack's spilled blocks stay in memory before the
// rest goes to the stack's temporary files (engine/spill_store.hpp). The
// default for each stack is an eighth of the machine's physical memory. The
// blocks are read back in every evaluation, so while they fit in memory
// they lie there whichever way they are kept, as page cache or as anonymous
// memory; but anonymous memory is given back only by swapping, which a
// machine may lack, so the two stacks together keep at most a quarter of it
// and leave the rest to the model, its arrays and other processes. A
// recording larger than that spills the rest to the files as before.
#pragma once

#include <cstddef>

// An eighth of the physical memory, or 0 (everything to the files) when the
// system does not say how much there is.
std::size_t default_spill_memory_bytes();

struct spill_memory_limits {
  std::size_t gradient_stack_bytes = default_spill_memory_bytes();
  std::size_t derivative_info_bytes = default_spill_memory_bytes();
};
