// The quadrature sums of the Gauss-Hermite integration: for each separable
// call, -log of the weighted sum of exp(-value) over its nodes (or node
// tuples), recorded, so that a sweep gives their derivatives by everything
// the values depend on. The values of a call are shifted by their smallest
// before the exponential and the shift added back outside the logarithm,
// which leaves the sum and its derivatives as they are but keeps exp(-value)
// from underflowing for a call whose value is in the hundreds.
#include <cmath>

#include <fvar.hpp>

#include "containers/multi_index.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/compensated_sum.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// visit(column of values, product of the weights of the tuple's first
// `digits` digits) for every tuple of the first `digits` digits, the others
// at their first node, in the order the evaluations made them.
template <class Visit>
void each_tuple(const gauss_hermite_stuff& gh, int dimension, int digits, Visit visit) {
  multi_index tuple(1, gh.nodes.indexmax(), dimension);
  do {
    double w = 1.0;
    for (int k = 1; k <= digits; ++k) w *= gh.weights(tuple()(k));
    visit(tuple.get_offset() + 1, w);
    ++tuple;
  } while (digits >= tuple.get_depth());
}

// -log of the quadrature sum of one call over its `digits` random effects;
// a call without random effects contributes its value (at the first node,
// where every node gave the same).
dvariable minus_log_call_integral(gauss_hermite_stuff& gh, int call, int dimension, int digits) {
  double shift = value(gh.values(call, 1));
  each_tuple(gh, dimension, digits,
             [&](int column, double) { shift = std::fmin(shift, value(gh.values(call, column))); });
  dvariable s = 0.0;
  each_tuple(gh, dimension, digits,
             [&](int column, double w) { s += w * exp(shift - gh.values(call, column)); });
  return shift - log(s);
}

// The calls' terms are recorded added in turn, which gives the derivatives;
// the value is then moved, by a constant that leaves them as they are, to
// the compensated sum of the terms.
dvariable quadrature_sum(laplace_approximation_calculator& calc, int dimension) {
  dvariable v = 0.0;
  compensated_sum total;
  for (int i = 1; i <= calc.num_separable_calls; ++i) {
    const dvariable term = minus_log_call_integral(*calc.gh, i, dimension, (*calc.local_re_counts)(i));
    v += term;
    total.add(value(term));
  }
  v += total.value() - value(v);
  return v;
}

}  // namespace

dvariable function_minimizer::do_gauss_hermite_integration() {
  if (lapprox->gh->node_tuple != nullptr) return do_gauss_hermite_integration_multi();
  return quadrature_sum(*lapprox, 1);
}

dvariable function_minimizer::do_gauss_hermite_integration_multi() {
  return quadrature_sum(*lapprox, lapprox->gh_dimension);
}
