// 3 x 3 matrices in the tests' own arithmetic: determinant and inverse by
// cofactors, and the Hessian of a function of three arguments by central
// differences.
#pragma once

#include <functional>
#include <vector>

namespace laplace_test {

using matrix3 = std::vector<std::vector<double>>;

// The transposed cofactors c (adjugate) and the determinant of a.
inline double adjugate3(const matrix3& a, matrix3& c) {
  c.assign(3, std::vector<double>(3));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[j][i] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  return a[0][0] * c[0][0] + a[0][1] * c[1][0] + a[0][2] * c[2][0];
}

inline double determinant3(const matrix3& a) {
  matrix3 c;
  return adjugate3(a, c);
}

inline matrix3 inverse3(const matrix3& a) {
  matrix3 c;
  const double det = adjugate3(a, c);
  for (auto& row : c)
    for (double& v : row) v /= det;
  return c;
}

inline std::vector<double> times3(const matrix3& a, const std::vector<double>& v) {
  std::vector<double> r(3, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += a[i][j] * v[j];
  return r;
}

inline matrix3 hessian3(const std::function<double(const std::vector<double>&)>& f,
                        const std::vector<double>& t, double h) {
  matrix3 H(3, std::vector<double>(3));
  for (int k = 0; k < 3; ++k) {
    for (int l = 0; l < 3; ++l) {
      std::vector<double> pp = t, pm = t, mp = t, mm = t;
      pp[k] += h, pp[l] += h, pm[k] += h, pm[l] -= h, mp[k] -= h, mp[l] += h, mm[k] -= h, mm[l] -= h;
      H[k][l] = (f(pp) - f(pm) - f(mp) + f(mm)) / (4 * h * h);
    }
  }
  return H;
}

}  // namespace laplace_test
