// The independent variables of an estimate of the random-effects integral
// recorded at the mode: y = (x, u, h), the fixed effects, the mode and the
// entries h of the random-effects Hessian in the order the estimate takes
// them (a full matrix row by row, a band by rows up to the diagonal, blocks
// one after another), so that one sweep gives the estimate's derivatives by
// all three.
#pragma once

#include <algorithm>
#include <memory>

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "engine/independent_variables.hpp"

class estimate_variables {
 public:
  estimate_variables(const dvector& x, const dvector& u, const dvector& h);
  ~estimate_variables();
  estimate_variables(const estimate_variables&) = delete;
  estimate_variables& operator=(const estimate_variables&) = delete;

  int size() const { return y_.indexmax(); }
  // The position in y just before h.
  int entries_start() const { return nx_ + nu_; }
  // y made independent variables (with room for them made at the first
  // call), recorded; the recording must be on. A later call starts them
  // afresh.
  dvar_vector record();
  // The point (x, u) of y (values or variables).
  template <class Vector>
  Vector point(const Vector& y) const {
    Vector p(1, nx_ + nu_);
    for (int j = 1; j <= nx_ + nu_; ++j) p(j) = y(j);
    return p;
  }
  const dvector& values() const { return y_; }
  // The model's parameters (all active) back at (x, u), nothing recorded;
  // then the recording on again unless was_off.
  void put_model_back(int was_off) const;
  // The derivative g by y split into its parts by x and by u; returns the
  // part by h.
  dvector split(const dvector& g, dvector& xadjoint, dvector& uadjoint) const;

 private:
  int nx_;
  int nu_;
  dvector y_;
  std::unique_ptr<independent_variables> independent_;
};

// The cells of a full n x n matrix row by row, and of a band of width bw by
// rows i, columns max(1, i - bw + 1) .. i: f(i, j) for each in turn.
template <class F>
void for_each_full_cell(int n, F f) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) f(i, j);
  }
}

template <class F>
void for_each_band_cell(int n, int bw, F f) {
  for (int i = 1; i <= n; ++i) {
    for (int j = std::max(1, i - bw + 1); j <= i; ++j) f(i, j);
  }
}

// H's cells from h(at + 1) on, for a full m x m matrix or a band of n rows
// and width bw (of values or variables); returns the position of the last.
template <class Matrix, class Vector>
int full_from_entries(Matrix& H, const Vector& h, int at, int m) {
  for_each_full_cell(m, [&](int i, int j) { H(i, j) = h(++at); });
  return at;
}

template <class Matrix, class Vector>
int band_from_entries(Matrix& H, const Vector& h, int at, int n, int bw) {
  for_each_band_cell(n, bw, [&](int i, int j) { H(i, j) = h(++at); });
  return at;
}

class banded_symmetric_dmatrix;
class dmatrix;
class dvar_matrix;
class dvariable;
class laplace_approximation_calculator;

// log det of a full Hessian's variables, recorded: by its Cholesky factor,
// or without one when the options ask for that (no_ln_det_choleski_flag).
dvariable log_det_of(const dvar_matrix& H);

// The entries of a full matrix, of a band, and of the calculator's blocks
// (block_diagonal_hessian, each of its call's local_re_counts rows).
dvector full_entries(const dmatrix& H);
dvector band_entries(const banded_symmetric_dmatrix& H);
dvector block_entries(const laplace_approximation_calculator& calc);
// The blocks' adjoint (block_diagonal_hessian_adjoint) from its entries.
void block_adjoint_from_entries(laplace_approximation_calculator& calc, const dvector& h);
