// The global numbers of the parameter elements in a random-effects fit:
// the fixed effects active in the current phase are 1..nf in the order of
// the flat vector of the outer minimiser, the random effects nf+1..nf+nr in
// the order of the flat vector of the inner one. An element of a parameter
// that takes no part in this phase has number 0 (a constant of its calls).
// Built by the calculator set-up of each phase, while the random effects
// are inactive; the build also sets initial_df1b2params::
// have_bounded_random_effects when a bounded parameter serves as random
// effects, which the estimates that move them off the mode refuse.
#pragma once

#include <vector>

class initial_params;

class parameter_numbers {
 public:
  // From the registry as it stands now.
  static void build();
  // The number of element offset (0 for the first) of object p.
  static int number_of(const initial_params& p, int offset);
  static int num_fixed_effects() { return num_fixed_; }
  static int num_random_effects() { return num_random_; }

 private:
  static std::vector<const initial_params*> objects_;
  static std::vector<int> first_;  // per object, the number of its first element, or 0
  static int num_fixed_;
  static int num_random_;
};
