// The handler that ends a model program on a signal: a floating-point error,
// a bad memory access, an illegal instruction, an interrupt, and the signals
// that end a process from outside (termination, hang-up, quit, abort, the
// user and timer signals, and the like), whose default action would leave the
// run's spill files behind. The quasi-Newton minimiser replaces the interrupt
// handler with its own while it runs.
#pragma once

// Installed as a signal handler: removes the run's temporary files and names
// the signal on standard error. A floating-point error, a bad memory access,
// an illegal instruction and an interrupt then end the process with status 1;
// every other signal ends it by the signal's own default action, so that the
// parent sees the run as ended by that signal.
void exit_handler(int signal_number);

// Makes handler the interrupt handler unless it already is. The minimisers
// install theirs at the start of every minimisation, and a random-effects
// fit starts one block minimiser per separable call each evaluation: the
// handler in place is remembered instead of being installed again by a
// system call each time. Safe to call from a signal handler.
void install_interrupt_handler(void (*handler)(int));
