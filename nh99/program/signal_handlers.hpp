// The handler that ends a model program on a floating-point error, a bad
// memory access, an illegal instruction or an interrupt. The quasi-Newton
// minimiser replaces the interrupt handler with its own while it runs.
#pragma once

// Installed as a signal handler: ends the process with exit(1).
void exit_handler(int signal_number);
