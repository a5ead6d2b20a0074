// The message of an index outside a df1b2 container's bounds.
#include "df1b2/container_checks.hpp"

#ifdef MORVIL_SAFE_BUILD

#include <string>

#include "engine/exit_hooks.hpp"

// Builds the message from the bound that was crossed and ends through ad_fatal. An index not above
// max counts as low, so callers must first establish that it is out of range.
void df1b2_index_error(const char* type, int i, int min, int max) {
  const bool high = i > max;
  ad_fatal(std::string("array bound exceeded -- index too ") + (high ? "high" : "low") + " in " + type +
               "::operator()\n index value is " + std::to_string(i) + (high ? " indexmax() is " : " indexmin() is ") +
               std::to_string(high ? max : min) + "\n",
           1);
}

#endif
