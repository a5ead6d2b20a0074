// The switches and accumulator of the separable passes, and the registry-wide
// operations of the random-effects parameter objects.
#include "df1b2/initial_df1b2params.hpp"

int initial_df1b2params::current_phase = 0;
int initial_df1b2params::separable_flag = 0;
int initial_df1b2params::separable_calculation_type = 0;
int initial_df1b2params::have_bounded_random_effects = 0;
double initial_df1b2params::cobjfun = 0.0;

void initial_df1b2params::save_varsptr() {}
void initial_df1b2params::restore_varsptr() {}
void initial_df1b2params::reset_all(const dvector&) {}
