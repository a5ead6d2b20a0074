// Print selectors: small tags that pick an alternative text form for a dvector.
// `pre_column_print` asks for one value per line, `pre_zero_print` for zeros written
// short; each only remembers which vector to print, and the text output operators
// that take them do the writing.
#pragma once

#include "containers/dvector.hpp"

// Selects the one-value-per-line form of a vector's text output.
class pre_column_print {
 public:
  const dvector* ptr;  // the vector to print; it must outlive the selector

  explicit pre_column_print(const dvector& v) : ptr(&v) {}
};

// Selects the text form of a vector in which an element equal to 0 is written as "0".
class pre_zero_print {
 public:
  const dvector* ptr;  // the vector to print; it must outlive the selector

  explicit pre_zero_print(const dvector& v) : ptr(&v) {}
};
