// The Metropolis chain's step adaptation by its window acceptance rate.
#include "analysis/mcmc/step_adaptation.hpp"

double step_adaptation_factor(double w) {
  if (w < 0.15) return 0.2;
  if (w > 0.6) return 2.0;
  if (w > 0.5) return 1.5;
  if (w > 0.4) return 1.2;
  return 1.0;
}
