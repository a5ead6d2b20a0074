// The ".luu" file of a random-effects model (layout in luu_file.hpp). One
// Hessian pass over the separable calls sums each call's random-effects
// block and cross block into the whole matrices; the quadratic priors add
// their terms; the file then holds the inverse of the Hessian and the cross
// block turned into derivatives by the unconstrained fixed effects.
#include "laplace/luu_file.hpp"

#include "analysis/result_files.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "laplace/estimate_choice.hpp"
#include "linalg/matrix_inverse.hpp"
#include "model/quadratic_prior.hpp"
#include "parameters/initial_params.hpp"
#include "program/result_file.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

void allocate_zeroed(dmatrix& m, int rows, int columns) {
  if (m.get_shape() == nullptr || m.rowmax() != rows || m.colmax() != columns) {
    if (m.get_shape() != nullptr) m.deallocate();
    m.allocate(1, rows, 1, columns);
  }
  m.initialize();
}

}  // namespace

void write_luu_file(function_minimizer& m, const dvector& x) {
  laplace_approximation_calculator& c = *m.lapprox;
  const int us = c.num_random_effects;
  const int nx = c.num_fixed_effects;
  allocate_zeroed(c.hessian, us, us);
  allocate_zeroed(c.banded_dux, us, nx);
  c.separable_pass(separable_pass_code::hessian_blocks, &m);
  if (quadratic_prior::num_quadratic_prior > 0) {
    quadratic_prior::get_M_calculations();
    quadratic_prior::get_cHessian_contribution(c.hessian, nx);
    quadratic_prior::get_cross_contribution(c.banded_dux, nx);
  }

  // The calls take the fixed effects at their model values; B is by the
  // unconstrained ones.
  dvector scale(1, nx);
  initial_params::stddev_scale(scale, x);
  const dmatrix A = inv(c.hessian);
  dmatrix B(1, us, 1, nx);
  for (int k = 1; k <= us; ++k) {
    for (int j = 1; j <= nx; ++j) B(k, j) = -c.banded_dux(k, j) * scale(j);
  }

  const adstring name = program_file_name(".luu");
  result_file<uostream> ofs(static_cast<const char*>(name));
  ofs << us << nx;
  ofs << A;
  ofs << B;
  ofs.commit();
  // The sparse form of the full Hessian needs no dense matrix beside it.
  if (c.sparse_hessian != nullptr) c.hessian.deallocate();
}

void keep_mode_derivatives(function_minimizer& m, const dvector& x) {
  if (m.lapprox->block_diagonal_layout()) {
    m.lapprox->separable_pass(separable_pass_code::hessian_blocks, &m);
  } else {
    write_luu_file(m, x);
  }
}
