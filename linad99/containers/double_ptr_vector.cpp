// The failure report shared by the owned pointer arrays (double_ptr_vector,
// df1b2_header_ptr_vector); kept out of line so the constructors stay small.
#include "containers/double_ptr_vector.hpp"

#include <string>

#include "engine/exit_hooks.hpp"

void pointer_array_allocation_error(const char* name) {
  ad_fatal(std::string("error allocating memory for ") + name + "\n", 1);
}
