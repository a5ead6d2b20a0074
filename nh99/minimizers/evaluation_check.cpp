// The finiteness checks of the minimisers and their one fatal message.
#include "minimizers/evaluation_check.hpp"

#include <cmath>
#include <string>

#include "engine/exit_hooks.hpp"
#include "parameters/initial_params.hpp"

namespace {

// A NaN's sign means nothing and prints differently from one library to the
// next, so every NaN reads "nan".
std::string non_finite_text(double v) {
  if (std::isnan(v)) return "nan";
  return v > 0.0 ? "inf" : "-inf";
}

}  // namespace

bool is_finite_evaluation(double f, const double* g, int n) {
  if (!std::isfinite(f)) return false;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(g[i])) return false;
  }
  return true;
}

double trial_value(double f) { return std::isfinite(f) ? f : failed_trial_value; }

bool require_finite_evaluation(double f, const double* g, int n, const char* point,
                               int evaluation) {
  std::string what;
  if (!std::isfinite(f)) {
    what = "the objective function value is " + non_finite_text(f);
  } else {
    for (int i = 0; i < n && what.empty(); ++i) {
      if (!std::isfinite(g[i])) {
        what = "gradient component " + std::to_string(i + 1) + " is " + non_finite_text(g[i]);
      }
    }
  }
  if (what.empty()) return true;
  ad_fatal("Error -- " + what + " at the " + point + " in phase " +
               std::to_string(initial_params::current_phase) + " (function evaluation " +
               std::to_string(evaluation) + ")\n",
           1);
  return false;
}
