// The packing of an estimate's independent variables (see the header).
#include "laplace/estimate_variables.hpp"

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/dvar_matrix.hpp"
#include "engine/gradient_structure.hpp"
#include "laplace/fit_room.hpp"
#include "linalg/dvar_cholesky_log_determinant.hpp"
#include "linalg/dvar_determinant.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

// Packs fixed effects x, random effects u and Hessian entries h into one vector y numbered from 1,
// so that an estimate can be differentiated by all three at once. record() turns y into
// independent variables, and split() cuts a gradient by y back into the three parts in the same
// order. The entry functions below flatten a full, banded or block-diagonal Hessian into h. With 2
// fixed effects, 3 random effects and 9 entries, y holds them at 1-2, 3-5 and 6-14.
estimate_variables::estimate_variables(const dvector& x, const dvector& u, const dvector& h)
    : nx_(x.indexmax() - x.indexmin() + 1), nu_(u.indexmax() - u.indexmin() + 1) {
  y_.allocate(1, nx_ + nu_ + h.indexmax() - h.indexmin() + 1);
  int at = 0;
  for (int j = x.indexmin(); j <= x.indexmax(); ++j) y_(++at) = x(j);
  for (int j = u.indexmin(); j <= u.indexmax(); ++j) y_(++at) = u(j);
  for (int j = h.indexmin(); j <= h.indexmax(); ++j) y_(++at) = h(j);
}

estimate_variables::~estimate_variables() = default;

dvar_vector estimate_variables::record() {
  // The room is made once, for the estimate's first variables; later
  // recordings of the same y reuse it.
  if (independent_ == nullptr) make_room_for_independent_variables(size());
  independent_ = std::make_unique<independent_variables>(1, size());
  for (int j = 1; j <= size(); ++j) (*independent_)(j) = y_(j);
  return dvar_vector(*independent_);
}

void estimate_variables::put_model_back(int was_off) const {
  // Derivatives are off while the model's parameters are reset, and come back on only if the
  // caller had them on.
  gradient_structure::set_NO_DERIVATIVES();
  initial_params::reset(point(y_));
  if (!was_off) gradient_structure::set_YES_DERIVATIVES();
}

dvector estimate_variables::split(const dvector& g, dvector& xadjoint, dvector& uadjoint) const {
  int at = 0;
  for (int j = 1; j <= nx_; ++j) xadjoint(j) = g(++at);
  for (int j = 1; j <= nu_; ++j) uadjoint(j) = g(++at);
  // What remains after x and u is the Hessian part: with sizes 2 and 3 out of 14, at is 5 and 9
  // entries are left.
  dvector hadjoint(1, size() - at);
  for (int j = 1; j <= hadjoint.indexmax(); ++j) hadjoint(j) = g(++at);
  return hadjoint;
}

dvariable log_det_of(const dvar_matrix& H) {
  if (!ad_comm::no_ln_det_choleski_flag) return ln_det_choleski(H);
  int sign = 1;
  // The sign is dropped, so a caller cannot tell from the result that the determinant was
  // negative.
  return ln_det(H, sign);
}

dvector full_entries(const dmatrix& H) {
  const int n = H.rowmax();
  dvector h(1, n * n);
  int at = 0;
  for_each_full_cell(n, [&](int i, int j) { h(++at) = H(i, j); });
  return h;
}

dvector band_entries(const banded_symmetric_dmatrix& H) {
  const int n = H.indexmax();
  const int bw = H.bandwidth();
  int count = 0;
  // Counting with the same walk that fills h keeps its length and its contents in step.
  for_each_band_cell(n, bw, [&](int, int) { ++count; });
  dvector h(1, count);
  int at = 0;
  for_each_band_cell(n, bw, [&](int i, int j) { h(++at) = H(i, j); });
  return h;
}

dvector block_entries(const laplace_approximation_calculator& calc) {
  const ivector& counts = *calc.local_re_counts;
  int count = 0;
  // Each block takes its full square: blocks of 2 and 3 random effects give 4 + 9 = 13 entries,
  // the second starting at position 5.
  for (int k = counts.indexmin(); k <= counts.indexmax(); ++k) count += counts(k) * counts(k);
  dvector h(1, count);
  int at = 0;
  for (int k = counts.indexmin(); k <= counts.indexmax(); ++k) {
    const dmatrix& Hk = (*calc.block_diagonal_hessian)(k);
    for_each_full_cell(counts(k), [&](int i, int j) { h(++at) = Hk(i, j); });
  }
  return h;
}

void block_adjoint_from_entries(laplace_approximation_calculator& calc, const dvector& h) {
  const ivector& counts = *calc.local_re_counts;
  int at = 0;
  for (int k = counts.indexmin(); k <= counts.indexmax(); ++k) {
    // The returned position is where the next block starts reading, so blocks must be visited in
    // the order block_entries wrote them.
    at = full_from_entries((*calc.block_diagonal_hessian_adjoint)(k), h, at, counts(k));
  }
}
