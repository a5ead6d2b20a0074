// The Gauss-Hermite state of a fit: the nodes and weights of the rule for a
// standardised random effect, and the value of every separable call at every
// node or node tuple, which the model's evaluations fill while the
// quadrature runs.
#include <cmath>
#include <climits>

#include "engine/exit_hooks.hpp"
#include "quadrature/quadrature_rules.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

gauss_hermite_stuff::gauss_hermite_stuff(laplace_approximation_calculator* calculator, int points,
                                         int calls, const ivector& counts)
    : nodes(1, points), weights(1, points), node_index(0), node_tuple(nullptr) {
  normalized_gauss_hermite(nodes, weights);
  int dimension = 1;
  for (int i = counts.indexmin(); i <= counts.indexmax(); ++i) {
    if (counts(i) > dimension) dimension = counts(i);
  }
  calculator->gh_dimension = dimension;
  // Every call is evaluated at every tuple of the deepest call's digits.
  const double tuples = std::pow(static_cast<double>(points), dimension);
  if (tuples > INT_MAX) {
    ad_fatal("Too many Gauss-Hermite node tuples: reduce the number of points of -gh\n", 1);
    return;
  }
  values.allocate(1, calls, 1, static_cast<int>(tuples));
}
