// Numbering of the parameter elements of a random-effects fit.
#include "laplace/parameter_numbers.hpp"

#include "df1b2/initial_df1b2params.hpp"
#include "model/random_effects_vector.hpp"
#include "parameters/param_init_bounded_matrix.hpp"
#include "parameters/param_init_number.hpp"
#include "parameters/param_init_vector.hpp"
#include "parameters/initial_params.hpp"

// Two walks over the registered parameters give each object that takes part the number of its
// first element, and a lookup by address adds the offset. The results live in static members, so
// number_of answers from the last build() and is out of date once the phase changes, until build()
// runs again.
std::vector<const initial_params*> parameter_numbers::objects_;
std::vector<int> parameter_numbers::first_;
int parameter_numbers::num_fixed_ = 0;
int parameter_numbers::num_random_ = 0;

namespace {

bool is_random_effect(initial_params* p) { return dynamic_cast<random_effects_parameter*>(p) != nullptr; }

// Whether p's model values are the bound transform of the minimiser's.
bool is_bounded(initial_params* p) {
  return dynamic_cast<param_init_bounded_number*>(p) != nullptr ||
         dynamic_cast<param_init_bounded_vector*>(p) != nullptr ||
         dynamic_cast<param_init_bounded_matrix*>(p) != nullptr;
}

}  // namespace

void parameter_numbers::build() {
  const int n = initial_params::num_initial_params;
  objects_.assign(static_cast<std::size_t>(n), nullptr);
  first_.assign(static_cast<std::size_t>(n), 0);
  int fixed = 0;
  for (int i = 0; i < n; ++i) {
    initial_params* p = initial_params::varsptr[i];
    objects_[static_cast<std::size_t>(i)] = p;
    // A skipped object keeps first_ = 0, which number_of reads as taking no part. Active sizes 3
    // and 2 get first numbers 1 and 4, and leave fixed = 5.
    if (is_random_effect(p) || !p->active_in_current_phase()) continue;
    first_[static_cast<std::size_t>(i)] = fixed + 1;
    fixed += p->size_count();
  }
  int random = 0;
  int bounded = 0;
  for (int i = 0; i < n; ++i) {
    initial_params* p = initial_params::varsptr[i];
    // The random effects are inactive during the build, so phase_save decides here instead of
    // active_in_current_phase(). Their numbers need the final fixed, hence the second loop.
    if (!is_random_effect(p) || p->phase_save < 0) continue;
    if (is_bounded(p)) bounded = 1;
    first_[static_cast<std::size_t>(i)] = fixed + random + 1;
    random += p->size_count();
  }
  num_fixed_ = fixed;
  num_random_ = random;
  initial_df1b2params::have_bounded_random_effects = bounded;
}

int parameter_numbers::number_of(const initial_params& p, int offset) {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i] != &p) continue;
    return first_[i] > 0 ? first_[i] + offset : 0;
  }
  return 0;
}
