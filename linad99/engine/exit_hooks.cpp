// The exit and output hooks and the fatal-report helpers.
#include "engine/exit_hooks.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {
void exit_with_status(int status) { std::exit(status); }
}  // namespace

ad_exit_function ad_exit = exit_with_status;
ad_printf_function ad_printf = std::printf;
int ctlc_flag = 0;

// Comes back to the caller when an installed ad_exit returns, so callers still need their own way
// out afterwards, as start_new_block has with its return false.
void ad_fatal(const std::string& text, int status) {
  std::cerr << text << std::flush;
  ad_exit(status);
}

void ad_fatal_stdout(const std::string& text, int status) {
  // Flushed before the hook runs, since a replaced hook may end the process without emptying the
  // buffered stream.
  std::cout << text << std::flush;
  ad_exit(status);
}

void memory_allocate_error(const char* name, void* p) {
  if (p == nullptr) ad_fatal(std::string(" Error trying to allocate ") + name + "\n", 21);
}

void spdll_exit(int code) {
  if (ad_printf) {
    ad_printf(" Exception -- error code %d\n", code);
    ad_printf(" Pause");
  }
}
