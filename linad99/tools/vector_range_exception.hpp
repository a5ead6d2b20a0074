// The index-error reporter of the vector code: constructing one writes which
// index fell outside which bounds to standard error and nothing more, so the
// caller decides whether the run goes on.
#pragma once

class vector_range_exception {
 public:
  // Writes "Index ", i, " out of bounds minvalue = ", min, " maxvalue = ", max
  // and a line end to standard error.
  vector_range_exception(int i, int min, int max);
};
