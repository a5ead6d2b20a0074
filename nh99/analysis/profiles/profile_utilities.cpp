// The smoothing filter, quadratic interpolation, the column of a vector, the
// eigenpair check and the step multipliers.
#include "analysis/profiles/profile_utilities.hpp"

#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_slices.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "linalg/symmetric_eigen.hpp"

namespace {

// The weights sum to 1, so a constant stretch is unchanged. Two neighbours are read on each side,
// so i must lie in lo + 2..hi - 2.
double five_point(const dvector& v, int i) {
  return 0.1 * v(i - 2) + 0.2 * v(i - 1) + 0.4 * v(i) + 0.2 * v(i + 1) + 0.1 * v(i + 2);
}

}  // namespace

dvector smooth(const dvector& v) {
  const int lo = v.indexmin();
  const int hi = v.indexmax();
  dvector w(lo, hi);
  w = v;
  if (hi - lo < 2) return w;
  // For bounds 1..12, a is 3: the loops filter 3..4 and 9..10, and 5..8 keep their copied values.
  // Below eight elements both loops are empty.
  const int a = (hi - lo + 1) / 4;
  w(lo) = 0.8 * v(lo) + 0.2 * v(lo + 1);
  w(lo + 1) = 0.2 * v(lo) + 0.6 * v(lo + 1) + 0.2 * v(lo + 2);
  for (int i = lo + 2; i <= lo + a; ++i) w(i) = five_point(v, i);
  for (int i = hi - a; i <= hi - 2; ++i) w(i) = five_point(v, i);
  w(hi) = 0.8 * v(hi) + 0.2 * v(hi - 1);
  w(hi - 1) = 0.2 * v(hi) + 0.6 * v(hi - 1) + 0.2 * v(hi - 2);
  return w;
}

double polint(const double* x, const double* y, double t) {
  const double d1 = (x[1] - x[2]) * (x[1] - x[3]);
  const double d2 = (x[2] - x[1]) * (x[2] - x[3]);
  const double d3 = (x[3] - x[2]) * (x[3] - x[1]);
  if (d1 == 0.0) return y[1];
  // With d1 non-zero, this catches x[2] meeting x[3]. The tests are exact, so nearly equal
  // abscissae still go through the divisions.
  if (d2 == 0.0 || d3 == 0.0) return y[2];
  return y[1] * (t - x[2]) * (t - x[3]) / d1 + y[2] * (t - x[1]) * (t - x[3]) / d2 +
         y[3] * (t - x[1]) * (t - x[2]) / d3;
}

dmatrix trans(const dvector& v) {
  dmatrix column(v.indexmin(), v.indexmax(), 1, 1);
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) column(i, 1) = v(i);
  return column;
}

void get_ee(const dmatrix& m, const std::ofstream& ofs_) {
  std::ofstream& ofs = const_cast<std::ofstream&>(ofs_);
  dvector lambda(m.rowmin(), m.rowmax());
  const dmatrix e = eigenvectors(m, lambda);
  for (int k = lambda.indexmin(); k <= lambda.indexmax(); ++k) {
    const dvector ek = column(e, k);
    // A unit e_k makes this product the eigenvalue itself, with no division by its squared length.
    ofs << lambda(k) << "  " << ek * (m * ek) << '\n';
  }
}

// A negative k also gives 2. The profile run's step_multiplier agrees up to k = 5, then turns to
// 1.5 and 2.5.
double mult_factor(int k) {
  switch (k) {
    case 0:
      return 0.0;
    case 1:
      return 0.5;
    case 2:
      return 1.0;
    case 3:
      return 1.5;
    default:
      return 2.0;
  }
}
