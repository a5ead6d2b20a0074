// The covariance of fixed and random effects together, for the standard-
// deviation report of a random-effects model. With S the covariance of the
// fixed effects and D the derivatives of the random effects' mode with
// respect to them, the random effects get D S D' plus their conditional
// covariance (the inverse of their Hessian), and the cross block is D S.
// A block-diagonal (separable) model takes D and the conditional covariance
// from the calculator's blocks; any other reads both from the ".luu" file.
#include <iostream>
#include <string>

#include "analysis/result_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_reshaping.hpp"
#include "containers/d3_array.hpp"
#include "containers/imatrix.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "io/cifstream.hpp"
#include "linalg/matrix_inverse.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

std::string text(const adstring& s) { return std::string(static_cast<const char*>(s)); }

bool has_elements(const dmatrix& m) { return m.get_shape() != nullptr && m.rowmax() >= m.rowmin(); }

// Reads the rows of m from ifs; false when the file ends early.
bool read_rows(uistream& ifs, dmatrix& m) {
  for (int i = m.rowmin(); i <= m.rowmax() && ifs; ++i) ifs >> m(i);
  return static_cast<bool>(ifs);
}

}  // namespace

void function_minimizer::get_bigS(int, int nvar1, int nvar, dmatrix& S, dmatrix& B,
                                  dvector& scale) {
  const int us = nvar1 - nvar;
  {
    const adstring name = result_file_name(".dep");
    cifstream cif(name, static_cast<int>(std::ios::in), '#');
    int tmp_nvar = 0;
    cif >> tmp_nvar;
    if (tmp_nvar != nvar1) {
      ad_fatal(" tmp_nvar != nvar1 in file " + text(name) + "\n", 1);
      return;
    }
  }

  const bool separable = lapprox != nullptr && lapprox->block_diagonal_layout();
  const double conditional_sign =
      laplace_approximation_calculator::saddlepointflag == 2 ? -1.0 : 1.0;
  dmatrix D(1, us, 1, nvar);
  D.initialize();
  dmatrix A;
  if (separable) {
    if (nvar != lapprox->num_fixed_effects || us != lapprox->num_random_effects) {
      ad_fatal("error in sizes in mod_sd\n", 1);
      return;
    }
    d3_array& hessians = *lapprox->block_diagonal_hessian;
    d3_array& cross = *lapprox->block_diagonal_dux;
    imatrix& re_list = *lapprox->block_diagonal_re_list;
    imatrix& fe_list = *lapprox->block_diagonal_fe_list;
    for (int b = hessians.indexmin(); b <= hessians.indexmax(); ++b) {
      if (!has_elements(hessians(b))) continue;
      const dmatrix t = inv(hessians(b)) * cross(b);
      for (int j = t.rowmin(); j <= t.rowmax(); ++j) {
        for (int k = t(j).indexmin(); k <= t(j).indexmax(); ++k) {
          D(re_list(b, j), fe_list(b, k)) = t(j, k);
        }
      }
    }
    for (int i = 1; i <= us; ++i) {
      for (int j = 1; j <= nvar; ++j) D(i, j) *= scale(j);
    }
  } else {
    const adstring name = program_file_name(".luu");
    uistream ifs(name);
    int file_us = 0;
    int file_nx = 0;
    ifs >> file_us >> file_nx;
    if (!ifs || file_us != us || file_nx != nvar) {
      ad_fatal("size error in file " + text(name) + "\n", 1);
      return;
    }
    A.allocate(1, us, 1, us);
    dmatrix Bu(1, us, 1, nvar);
    if (!read_rows(ifs, A) || !read_rows(ifs, Bu)) {
      ad_fatal("Error reading from file " + text(name) + "\n", 1);
      return;
    }
    D = A * Bu;
  }

  const dmatrix T1 = D * S;
  dmatrix T2 = T1 * trans(D);
  if (separable) {
    d3_array& hessians = *lapprox->block_diagonal_hessian;
    imatrix& re_list = *lapprox->block_diagonal_re_list;
    for (int b = hessians.indexmin(); b <= hessians.indexmax(); ++b) {
      if (!has_elements(hessians(b))) continue;
      const dmatrix hinv = inv(hessians(b));
      for (int j = hinv.rowmin(); j <= hinv.rowmax(); ++j) {
        for (int k = hinv(j).indexmin(); k <= hinv(j).indexmax(); ++k) {
          T2(re_list(b, j), re_list(b, k)) += conditional_sign * hinv(j, k);
        }
      }
    }
  } else {
    for (int i = 1; i <= us; ++i) {
      for (int j = 1; j <= us; ++j) T2(i, j) += conditional_sign * A(i, j);
    }
  }

  B.initialize();
  for (int k = nvar + 1; k <= nvar1; ++k) scale(k) = 1.0;
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) B(i, j) = S(i, j);
  }
  for (int k = 1; k <= us; ++k) {
    for (int j = 1; j <= nvar; ++j) {
      B(nvar + k, j) = T1(k, j);
      B(j, nvar + k) = T1(k, j);
    }
    for (int l = 1; l <= us; ++l) B(nvar + k, nvar + l) = T2(k, l);
  }
}
