// The model's objective: the one named variable the minimisers reduce. Its
// constructor makes it the objective the framework reaches through the static
// pointer pobjfun, so the estimation driver, the alternative minimisers and
// the analyses find it without a reference to the model; gmax carries the
// largest gradient component of the last minimisation to the parameter files.
#pragma once

// Every user of the objective accumulates into it or differences it.
#include "arith/scalar_arithmetic.hpp"
#include "named_objects/named_objects.hpp"
#include "variables/prevariable.hpp"

class objective_function_value : public named_dvariable {
 public:
  // The objective constructed last; null before the first and after the
  // destruction of the one it points at.
  static objective_function_value* pobjfun;
  // The largest gradient component of the last minimisation.
  static double gmax;

  // A new variable (its value is not set) with an empty name; it becomes
  // pobjfun.
  objective_function_value();
  // pobjfun is cleared when it points at this object, so no one reads the
  // objective of a model that is gone.
  ~objective_function_value();
  // One objective per model: a copy would be a second objective that
  // pobjfun never sees.
  objective_function_value(const objective_function_value&) = delete;

  // Recorded assignments; both return the object.
  objective_function_value& operator=(const prevariable& x);
  objective_function_value& operator=(double x);
  objective_function_value& operator=(const objective_function_value& x) {
    return *this = static_cast<const prevariable&>(x);
  }
};
