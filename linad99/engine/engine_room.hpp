// Room of a live engine for a computation whose size is known only after the
// engine was made: a client that can count what it will need widens the
// array memory block and the independent-variable list to it, or, where the
// user fixed a limit, records the need so that the refusal of a full block
// or list can name the value that would do.
#pragma once

namespace engine_room {

// Widens the array memory block to at least bytes and remembers them as the
// need; false (and nothing widened) when the block cannot grow that far.
bool widen_array_memory(unsigned long bytes);
// Widens the independent-variable list to at least n entries and remembers
// them as the need.
void widen_independent_variables(unsigned int n);

// Remembers what the run needs without widening (a limit the user set).
void note_array_memory_need(unsigned long bytes);

// The array memory the run was counted to need (0: not counted).
unsigned long array_memory_needed();

}  // namespace engine_room
