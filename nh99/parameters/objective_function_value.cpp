// The objective variable and the statics through which the minimisers and
// the parameter files reach it.
#include "parameters/objective_function_value.hpp"

objective_function_value* objective_function_value::pobjfun = nullptr;
double objective_function_value::gmax = 0.0;

objective_function_value::objective_function_value() { pobjfun = this; }

objective_function_value::~objective_function_value() {
  if (pobjfun == this) pobjfun = nullptr;
}

objective_function_value& objective_function_value::operator=(const prevariable& x) {
  named_dvariable::operator=(x);
  return *this;
}

objective_function_value& objective_function_value::operator=(double x) {
  named_dvariable::operator=(x);
  return *this;
}
