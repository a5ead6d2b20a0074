// Signal handling of the model program. The handler exits with status 1
// rather than letting the signal kill the process, so the clean-up routines
// registered with atexit remove the engine's temporary files.
#include "program/signal_handlers.hpp"

#include <csignal>
#include <cstdlib>

#include "program/ad_comm.hpp"

void exit_handler(int /*signal_number*/) { std::exit(1); }

void ad_comm::set_signal_handlers() {
  std::signal(SIGFPE, exit_handler);
  std::signal(SIGSEGV, exit_handler);
  std::signal(SIGILL, exit_handler);
  std::signal(SIGINT, exit_handler);
}
