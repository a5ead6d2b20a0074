// Hooks that bracket each separable call of a random-effects objective. The
// objective's running value is stored when a call begins; when it ends, the
// difference (the call's contribution) replaces the stored value, or is moved
// out of the objective into the Laplace calculator's vector of separable
// values. The hooks also count the calls and their nesting. print_is_diagnostics
// writes the importance-sampling diagnostics of a phase. Without a Laplace
// calculator none of this runs.
#include <fstream>
#include <iomanip>
#include <iostream>

#include "arith/dmatrix_reshaping.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_statistics.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "arith/sort.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/text_array_io.hpp"
#include "parameters/objective_function_value.hpp"
#include "program/result_file.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

objective_function_value& objective() { return *objective_function_value::pobjfun; }

// The Gauss-Hermite value cell of the current call and node.
prevariable gh_cell(laplace_approximation_calculator& calc) {
  return calc.gh->values(calc.num_separable_calls, calc.gh->current_node());
}

// The importance-sampling component of the current call and sample.
prevariable is_cell(laplace_approximation_calculator& calc) {
  return (*calc.separable_is_values)(calc.num_separable_calls, calc.is_sample_number);
}

bool evaluating_importance_samples(const laplace_approximation_calculator& calc) {
  return calc.num_importance_samples != 0 && calc.separable_is_values != nullptr &&
         calc.calculation_stage == 2;
}

// Moves the call's contribution out of the objective into the calculator.
void store_separable_value(laplace_approximation_calculator& calc) {
  (*calc.separable_function_values)(calc.num_separable_calls) = value(objective());
  value(objective()) = 0.0;
}

}  // namespace

void function_minimizer::get_function_difference() { store_separable_value(*lapprox); }

void function_minimizer::begin_gauss_hermite_stuff() { gh_cell(*lapprox) = objective(); }

void function_minimizer::end_gauss_hermite_stuff() {
  prevariable cell = gh_cell(*lapprox);
  cell = objective() - cell;
}

void function_minimizer::start_get_importance_sampling_comnponent() {
  is_cell(*lapprox) = objective();
}

void function_minimizer::end_get_importance_sampling_comnponent() {
  prevariable cell = is_cell(*lapprox);
  if (laplace_approximation_calculator::saddlepointflag == 2) {
    cell = (-1.0 * objective()) - cell;
  } else {
    cell = objective() - cell;
  }
}

void function_minimizer::other_separable_stuff_begin() {
  if (lapprox == nullptr) return;
  laplace_approximation_calculator& calc = *lapprox;
  ++calc.num_separable_calls;
  ++calc.separable_call_level;
  ++calc.level_call_counts(calc.separable_call_level);
  ++calc.level_call_totals(calc.separable_call_level);
}

void function_minimizer::other_separable_stuff_end() {
  if (lapprox == nullptr) return;
  laplace_approximation_calculator& calc = *lapprox;
  random_effects_entries().end_separable_call(calc);
  clean(calc.level_call_counts, calc.separable_call_level);
  --calc.separable_call_level;
}

void function_minimizer::set_multinomial_weights(dvector& w) {
  delete multinomial_weights;
  multinomial_weights = new dvector(w);
}

void function_minimizer::begin_funnel_stuff() {
  laplace_approximation_calculator& calc = *lapprox;
  ++calc.num_separable_calls;
  if (!calc.block_diagonal_layout()) return;
  if (calc.in_gauss_hermite) {
    gh_cell(calc) = objective();
  } else if (evaluating_importance_samples(calc)) {
    is_cell(calc) = objective();
  }
}

void function_minimizer::end_df1b2_funnel_stuff() {
  laplace_approximation_calculator& calc = *lapprox;
  if (calc.in_gauss_hermite) {
    end_gauss_hermite_stuff();
    return;
  }
  if (!calc.block_diagonal_layout()) return;
  if (evaluating_importance_samples(calc)) end_get_importance_sampling_comnponent();
  if (calc.dependent_pass_flag) return;
  if (laplace_approximation_calculator::saddlepointflag == 2 && inner_opt_flag == 0) return;
  store_separable_value(calc);
}

void print_is_diagnostics(laplace_approximation_calculator* calc) {
  if (calc == nullptr || calc->is_diagnostics_flag == 0) return;
  if (calc->importance_sampling_values == nullptr) return;
  const dvector& v = *calc->importance_sampling_values;
  const int lo = v.indexmin();
  const int hi = v.indexmax();
  const dvector c = v - mean(v);

  // Row 1 the sample numbers, row 2 the centred values, columns ordered by row 2.
  dmatrix a(1, 2, lo, hi);
  for (int i = lo; i <= hi; ++i) {
    a(1, i) = i - lo + 1;
    a(2, i) = c(i);
  }
  a = trans(sort(trans(a), 2));

  // One row per sample: weight, centred value; ordered by the centred value.
  dmatrix wc(1, hi - lo + 1, 1, 2);
  const dvector& w = *calc->importance_sampling_weights;
  for (int i = lo; i <= hi; ++i) {
    wc(i - lo + 1, 1) = w(i);
    wc(i - lo + 1, 2) = c(i);
  }
  wc = sort(wc, 2);

  result_file<std::ofstream> out("is_diagnostics");
  out << "number of importance samples " << calc->num_importance_samples << '\n';
  out << "importance_sampling_values" << '\n' << v << "\n\n";
  out << "normalized importance_sampling_values" << '\n' << c << "\n\n";
  out << "sorted normalized importance_sampling_values" << '\n';
  out << std::setw(9) << a << "\n\n";
  out << "epsilon(1).indexmax()  " << calc->epsilon(1).indexmax() << '\n';
  out << calc->epsilon << '\n';
  out << " weight   value " << '\n';
  out << std::setw(9) << wc << '\n';
  out.commit();
}
