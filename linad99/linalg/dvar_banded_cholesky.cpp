// The recorded band Cholesky routines. The forward steps run the band
// algorithm of banded_cholesky_steps.hpp on the cells' values, in S's own
// index numbering; the derivative routines share the reverse steps of
// dvar_banded_cholesky_steps.cpp.
#include "linalg/dvar_banded_cholesky.hpp"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <vector>

#include "arith/smooth_penalties.hpp"
#include "linalg/banded_cholesky_steps.hpp"
#include "linalg/dvar_banded_cholesky_steps.hpp"
#include "recording/record.hpp"

using namespace recording;
using banded_cholesky_steps::diagonal_values;
using banded_cholesky_steps::packed_rows;
using dvar_banded_cholesky::recomputed_band_factor;

namespace {

// What the reverse needs: the positions of the result (and of the penalty
// variable, with eps, for the floored form), the band's values and position.
constexpr record floored_record{
    "qs", scalar_position,          number, "rs", variable_matrix_position, "rt", values,
    "rl", variable_matrix_position, "ro"};
constexpr record factor_record{"rs", variable_matrix_position, "rt", values,
                               "rl", variable_matrix_position, "ro"};
constexpr record log_det_record{"ps", scalar_position, "rt", values, "pl", variable_matrix_position, "pa"};

const char* const not_positive_text = "Error matrix not positive definite in choleski_decomp";

// A pivot <= 0 is refused with the message.
struct reported_pivot {
  bool accept(int, double p) const {
    if (!(p <= 0.0)) return true;
    std::cerr << not_positive_text << std::endl;
    return false;
  }
  bool stops(double) const { return false; }
};

int order(const banded_symmetric_dvar_matrix& s) {
  return s.diagonals().get_shape() ? s.indexmax() - s.indexmin() + 1 : 0;
}

// The factor of S's values under the pivot rule, written into the cells of a
// new band of S's shape (zero where not computed); returns the refused row,
// else the order.
template <class Pivot>
int factor_into_cells(const banded_symmetric_dvar_matrix& s, banded_lower_triangular_dvar_matrix& l,
                      const Pivot& pivot) {
  const int n = order(s);
  if (n == 0) return 0;
  const int m0 = s.indexmin();
  l = banded_lower_triangular_dvar_matrix(m0, s.indexmax(), s.bandwidth());
  const int w = banded_cholesky_steps::working_width(n, s.bandwidth());
  const diagonal_values cells(l.diagonals(), m0, w);
  for (int i = 0; i < n; ++i) {
    for (int j = banded_cholesky_steps::first_column(i, w); j <= i; ++j) cells(i, j) = 0.0;
  }
  return banded_cholesky_steps::factor(n, w, diagonal_values(s.diagonals(), m0, w), cells, pivot);
}

// The factor's storage in the forward step of the log-determinant.
double* factor_storage(std::size_t size) {
  static std::vector<double> l;
  if (l.size() < size) l.resize(size);
  return l.data();
}

}  // namespace

// L L' = S with each pivot p replaced by q = posfun(p, eps, pen); pen = sum of the charges
// dL carried to dS by the adjoint of the band factorisation, with dq/dp = dfposfun(p, eps)
// and d(pen)/dp = dfposfun1(p, eps)
banded_lower_triangular_dvar_matrix choleski_decomp_positive(const banded_symmetric_dvar_matrix& s,
                                                             double eps, dvariable& fpen) {
  double pen = 0.0;
  banded_lower_triangular_dvar_matrix l;
  factor_into_cells(s, l, dvar_cholesky::smooth_floor{eps, &pen});
  if (pen > 0.0) std::cout << "fpen = " << pen << std::endl;
  value(fpen) = pen;
  if (order(s) == 0) return l;
  floored_record.save(fpen, eps, l.diagonals(), s.diagonals(), s.diagonals());
  // The entry names the penalty's slot, so a sweep whose last entry this is seeds it.
  record_entry(dfcholeski_decomp_banded_positive, &fpen.v->x);
  return l;
}

void dfcholeski_decomp_banded_positive() {
  const auto [fpos, eps, lpos, s, spos] = floored_record.restore();
  const dvar_cholesky::floor_adjoint floor{eps, restore_prevariable_derivative(fpos)};
  const recomputed_band_factor f(s, spos, &floor);
  f.add_adjoint(f.take_adjoints(lpos));
}

// L L' = S
// dL carried to dS by the adjoint of the band factorisation
banded_lower_triangular_dvar_matrix choleski_decomp(const banded_symmetric_dvar_matrix& s, int& ierr) {
  banded_lower_triangular_dvar_matrix l;
  const int n = order(s);
  ierr = factor_into_cells(s, l, reported_pivot{}) < n ? 1 : 0;
  if (n == 0 || ierr) return l;
  factor_record.save(l.diagonals(), s.diagonals(), s.diagonals());
  record_entry(dfcholeski_decomp_banded);
  return l;
}

void dfcholeski_decomp_banded() {
  const auto [lpos, s, spos] = factor_record.restore();
  const recomputed_band_factor f(s, spos, nullptr);
  f.add_adjoint(f.take_adjoints(lpos));
}

// z = log det S = 2 sum_i log L(i, i), L L' = S
// dz/dL(i, i) = 2 / L(i, i), carried to dS by the adjoint of the band factorisation
dvariable ln_det_choleski(const banded_symmetric_dvar_matrix& s, int& ierr) {
  const int n = order(s);
  ierr = 0;
  dvariable z;
  value(z) = 0.0;
  if (n == 0) return z;
  const int m0 = s.indexmin();
  const int w = banded_cholesky_steps::working_width(n, s.bandwidth());
  const packed_rows l{factor_storage(static_cast<std::size_t>(n) * static_cast<std::size_t>(w)), w};
  for (int i = 0; i < n; ++i) l(i, i) = 0.0;
  const int done =
      banded_cholesky_steps::factor(n, w, diagonal_values(s.diagonals(), m0, w), l, reported_pivot{});
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += std::log(l(i, i));
  value(z) = 2.0 * sum;
  if (done < n) {
    ierr = 1;
  } else {
    log_det_record.save(z, s.diagonals(), s.diagonals());
    // The entry names the result's slot, so a sweep whose last entry this is seeds it.
    record_entry(df_ln_det_choleski_banded, &z.v->x);
  }
  return z;
}

void df_ln_det_choleski_banded() {
  const auto [zpos, s, spos] = log_det_record.restore();
  const double d = restore_prevariable_derivative(zpos);
  const recomputed_band_factor f(s, spos, nullptr);
  double* const dl = f.zero_adjoints();
  const packed_rows dlp{dl, f.width()};
  for (int i = 0; i < f.order(); ++i) dlp(i, i) = (2.0 * d) / f.diagonal(i);
  f.add_adjoint(dl);
}
