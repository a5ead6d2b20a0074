// The out-of-memory handler. A new-handler that returns makes the allocation
// try again, so if a host's exit hook comes back the process still ends here
// rather than retrying the same failed allocation for ever.
#include "tools/new_handler.hpp"

#include <cstdlib>

#include "engine/exit_hooks.hpp"

void adnewhandler() {
  ad_fatal_stdout(
      "Memory allocation error -- Perhaps you are trying to allocate too much memory in your "
      "program \n",
      1);
  std::exit(1);
}

std::new_handler ad_set_new_handler() { return std::set_new_handler(adnewhandler); }
