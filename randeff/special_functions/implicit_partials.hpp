// The partials to third order of a function x(v_1, ..., v_K) defined
// implicitly by phi(x(v), v) = 0, from the partials of phi at the solution:
// what the inverse distribution functions record for a value that their
// solvers find. Index 0 of phi stands for x, index a for v_a.
#pragma once

#include "arith/partial_derivative_passes.hpp"

// The partials of phi(t_0, ..., t_(N-1)), all 0 until set; setting one sets
// every permutation of its indices.
template <int N>
struct root_function_partials : df1b2_recording::symmetric_partials<N> {
  root_function_partials() : df1b2_recording::symmetric_partials<N>{} {}
  void set(int i, double v) { this->d1[i] = v; }
  void set(int i, int j, double v) { this->d2[i][j] = this->d2[j][i] = v; }
  void set(int i, int j, int k, double v) {
    auto& d = this->d3;
    d[i][j][k] = d[i][k][j] = d[j][i][k] = d[j][k][i] = d[k][i][j] = d[k][j][i] = v;
  }
};

// Differentiating phi(x(v), v) = 0 once, twice and three times (D_i the total
// derivative in v_i, indices of phi 0 for x):
//   x_i   = -phi_i / phi_0,
//   x_ij  = -(phi_00 x_i x_j + phi_0i x_j + phi_0j x_i + phi_ij) / phi_0,
//   x_ijk = -(phi_000 x_i x_j x_k + sum_3 phi_00k x_i x_j + sum_3 phi_00 x_ij x_k
//             + sum_3 phi_0jk x_i + sum_3 phi_0k x_ij + phi_ijk) / phi_0,
// sum_3 the three terms that share the indices i, j, k out in the same way.
// Written to packed in the order of explicit records: the K first partials,
// then the second for a <= b and the third for a <= b <= c, lexicographically.
template <int K>
void implicit_partials(const df1b2_recording::symmetric_partials<K + 1>& phi, double* packed) {
  const auto& f1 = phi.d1;
  const auto& f2 = phi.d2;
  const auto& f3 = phi.d3;
  const double r = -1.0 / f1[0];
  double x1[K + 1];
  double x2[K + 1][K + 1];
  for (int i = 1; i <= K; ++i) x1[i] = f1[i] * r;
  for (int i = 1; i <= K; ++i) {
    for (int j = 1; j <= K; ++j) {
      x2[i][j] = (f2[0][0] * x1[i] * x1[j] + f2[0][i] * x1[j] + f2[0][j] * x1[i] + f2[i][j]) * r;
    }
  }
  int n = 0;
  for (int i = 1; i <= K; ++i) packed[n++] = x1[i];
  for (int i = 1; i <= K; ++i) {
    for (int j = i; j <= K; ++j) packed[n++] = x2[i][j];
  }
  for (int i = 1; i <= K; ++i) {
    for (int j = i; j <= K; ++j) {
      for (int k = j; k <= K; ++k) {
        const double s = f3[0][0][0] * x1[i] * x1[j] * x1[k] +
                         f3[0][0][k] * x1[i] * x1[j] + f3[0][0][i] * x1[j] * x1[k] + f3[0][0][j] * x1[i] * x1[k] +
                         f2[0][0] * (x2[i][j] * x1[k] + x2[i][k] * x1[j] + x2[j][k] * x1[i]) +
                         f3[0][j][k] * x1[i] + f3[0][i][k] * x1[j] + f3[0][i][j] * x1[k] +
                         f2[0][k] * x2[i][j] + f2[0][j] * x2[i][k] + f2[0][i] * x2[j][k] + f3[i][j][k];
        packed[n++] = s * r;
      }
    }
  }
}
