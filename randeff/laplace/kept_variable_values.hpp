// The calculator reads the model's parameter values after reverse sweeps, so
// while it works each sweep restores the values of the variables it swept
// (the sweep otherwise leaves adjoints in their cells).
#pragma once

#include "engine/gradient_structure.hpp"

class kept_variable_values {
 public:
  kept_variable_values() : was_(gradient_structure::save_var_flag) {
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  }
  ~kept_variable_values() { gradient_structure::save_var_flag = was_; }
  kept_variable_values(const kept_variable_values&) = delete;
  kept_variable_values& operator=(const kept_variable_values&) = delete;

 private:
  int was_;
};
