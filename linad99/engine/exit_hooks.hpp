// Process-wide hooks of the engine: the exit hook every fatal error calls, the
// optional printf-like output hook, and the interrupt flag of the minimisers.
// One helper per kind of failure report keeps every fatal path alike.
#pragma once

#include <string>

using ad_exit_function = void (*)(int status);
using ad_printf_function = int (*)(const char* format, ...);

// Starts bound to a function that ends the process with exit(status); a model
// program's main installs its own.
extern ad_exit_function ad_exit;
// Starts bound to the C library's printf; a host may set it to null to
// silence the library, and every caller tests it for null.
extern ad_printf_function ad_printf;
// Set to 1 by the framework's interrupt handler, read and cleared by minimisers.
extern int ctlc_flag;

// Writes text to standard error, then calls the exit hook with status.
void ad_fatal(const std::string& text, int status);
// Writes text to standard output, then calls the exit hook with status.
void ad_fatal_stdout(const std::string& text, int status);
// When p is null: " Error trying to allocate <name>" on standard error, exit 21.
void memory_allocate_error(const char* name, void* p);
// " Exception -- error code %d" and " Pause" through ad_printf; returns.
void spdll_exit(int code);
