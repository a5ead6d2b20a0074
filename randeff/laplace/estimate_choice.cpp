// The table of estimates (see the header). Gauss-Hermite integration works
// call by call, on each call's own block of the Hessian, so it needs a
// block-diagonal one; importance sampling draws the random effects in the
// minimiser's coordinates, which for bounded random effects are not the ones
// their Hessian is taken in, so it takes unbounded ones only (and so does
// the quadrature, which centres and scales its nodes the same way).
#include "laplace/estimate_choice.hpp"

#include <iostream>
#include <string>

#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

struct method_row {
  integral_method method;
  const char* name;
  bool samples_or_integrates;  // moves the random effects off the mode
  bool layouts[4];             // available for block_diagonal, band, dense, sparse
};

constexpr method_row table[] = {
    {integral_method::laplace, "the Laplace approximation", false, {true, true, true, true}},
    {integral_method::importance_sampling, "importance sampling", true, {true, true, true, true}},
    {integral_method::grouped_importance_sampling, "grouped importance sampling", true,
     {true, true, true, true}},
    {integral_method::gauss_hermite, "Gauss-Hermite integration", true, {true, false, false, false}},
};

const char* layout_name(hessian_layout l) {
  switch (l) {
    case hessian_layout::block_diagonal: return "block-diagonal";
    case hessian_layout::band: return "banded";
    case hessian_layout::dense: return "full";
    default: return "sparse full";
  }
}

const method_row& row_of(integral_method m) {
  for (const method_row& r : table) {
    if (r.method == m) return r;
  }
  return table[0];
}

}  // namespace

estimate_choice choice_of(const laplace_approximation_calculator& calc) {
  estimate_choice c{hessian_layout::block_diagonal, integral_method::laplace};
  if (calc.hesstype == 3) {
    c.layout = hessian_layout::band;
  } else if (calc.hesstype == 4) {
    c.layout = calc.sparse_hessian != nullptr ? hessian_layout::sparse : hessian_layout::dense;
  }
  if (calc.num_importance_samples > 0) {
    c.method = calc.is_funnel_groups > 0 ? integral_method::grouped_importance_sampling
                                         : integral_method::importance_sampling;
  } else if (calc.gauss_hermite_points > 0) {
    c.method = integral_method::gauss_hermite;
  }
  return c;
}

void require_available_estimate(const laplace_approximation_calculator& calc) {
  const estimate_choice c = choice_of(calc);
  const method_row& r = row_of(c.method);
  if (!r.layouts[static_cast<int>(c.layout)]) {
    ad_fatal(std::string("Error -- ") + r.name + " is not available for a model with a " +
                 layout_name(c.layout) + " random-effects Hessian\n",
             1);
    return;
  }
  if (!r.samples_or_integrates) return;
  if (initial_df1b2params::have_bounded_random_effects) {
    std::cerr << "can't do importance sampling with bounded random effects at present\n";
    ad_exit(1);
  }
}

void require_no_minimax() {
  if (laplace_approximation_calculator::saddlepointflag == 2) {
    ad_fatal("Error -- minimax optimization (-mm) is not available\n", 1);
  }
}
