// The finiteness checks of the minimisers and their fatal messages, which
// name the estimation's phase or, while a chain runs, the chain's draw.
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

// The chain whose draw is being evaluated, if any, and the draw.
const char* running_chain = nullptr;
int running_draw = 0;

// Where an evaluation failed: the estimation's phase, or the chain's draw.
std::string evaluation_place() {
  if (running_chain == nullptr) return " in phase " + std::to_string(initial_params::current_phase);
  if (running_draw == 0) return std::string(" before the first draw of the ") + running_chain;
  return " in draw " + std::to_string(running_draw) + " of the " + running_chain;
}

}  // namespace

chain_draw_scope::chain_draw_scope(const char* chain) {
  running_chain = chain;
  running_draw = 0;
}

chain_draw_scope::~chain_draw_scope() { running_chain = nullptr; }

void chain_draw_scope::set_draw(int draw) { running_draw = draw; }

bool is_failed_evaluation(double f) { return !std::isfinite(f) || f >= failed_trial_value; }

bool require_chain_start_value(double f, const char* chain) {
  if (!is_failed_evaluation(f)) return true;
  const std::string what = std::isfinite(f) ? "cannot be evaluated" : "value is " + non_finite_text(f);
  ad_fatal("Error -- the objective function " + what + " at the start point of the " + chain + "\n", 1);
  return false;
}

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
  ad_fatal("Error -- " + what + " at the " + point + evaluation_place() + " (function evaluation " +
               std::to_string(evaluation) + ")\n",
           1);
  return false;
}
