// Start values of the parameter objects from the initial-value files that the
// command line opened: the binary file (the program's .bin, or -binp) is tried
// first, the comment-skipping text file (.pin, or -ainp) second. Both hold the
// values of the registered objects in registration order, the layout of the
// parameter files, so each object reads its own values in turn at allocation.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "variables/prevariable.hpp"

// Each fills the values of x (recording nothing) from the binary file when it
// is open, otherwise from the text file, and returns true; with neither open
// it returns false and x is untouched. A read that fails (a short or
// malformed file) ends the run with a message naming the file, status 1.
bool read_initial_values(const prevariable& x);
bool read_initial_values(const dvar_vector& x);
bool read_initial_values(const dvar_matrix& x);
