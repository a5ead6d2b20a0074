// The random fills of constant vectors and matrices. Uniform, normal and
// Cauchy fills share one traversal per shape, parameterised by the deviate. The row and
// column fills write through the element accessor, so a row that lacks
// column j, or is shorter than the first row, is caught by the safe build's
// index test instead of being written past.
#include "special/random_fills.hpp"

#include "containers/d3_array.hpp"

#include "arith/dmatrix_column_range.hpp"
#include "special/random_deviates.hpp"
#include "special/seeded_fill_traversal.hpp"

namespace {
template <class Deviate>
void fill_vector(dvector& v, Deviate deviate) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem(i) = deviate();
}

template <class Deviate>
void fill_matrix(dmatrix& m, Deviate deviate) {
  if (!m.get_shape()) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) fill_vector(m.elem(i), deviate);
}

template <class Deviate>
void fill_column(dmatrix& m, int j, Deviate deviate) {
  if (!m.get_shape()) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) m(i, j) = deviate();
}

// A matrix without rows has no first row to take the column range from, so
// there is nothing to fill.
template <class Deviate>
void fill_row(dmatrix& m, int i, Deviate deviate) {
  for (int j = column_min(m); j <= column_max(m); ++j) m(i, j) = deviate();
}
}  // namespace

void dvector::fill_randu(const random_number_generator& g) {
  fill_vector(*this, [&g] { return g.better_rand(); });
}

void dvector::fill_randn(const random_number_generator& g) {
  fill_vector(*this, [&g] { return randn(g); });
}

void dvector::fill_randbi(double p, const random_number_generator& g) {
  if (seeded_fill::success_proportion_valid(p)) {
    fill_vector(*this, [&g, p] { return g.better_rand() <= p ? 1.0 : 0.0; });
  }
}

void dmatrix::fill_randu(const random_number_generator& g) {
  fill_matrix(*this, [&g] { return g.better_rand(); });
}

void dmatrix::fill_randn(const random_number_generator& g) {
  fill_matrix(*this, [&g] { return randn(g); });
}

void d3_array::fill_randu(const random_number_generator& g) {
  if (!get_shape()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) elem(i).fill_randu(g);
}

void d3_array::fill_randn(const random_number_generator& g) {
  if (!get_shape()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) elem(i).fill_randn(g);
}

void dvector::fill_randcau(const random_number_generator& g) {
  fill_vector(*this, [&g] { return randcau(g); });
}

void dmatrix::fill_randcau(const random_number_generator& g) {
  fill_matrix(*this, [&g] { return randcau(g); });
}

void d3_array::fill_randcau(const random_number_generator& g) {
  if (!get_shape()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) elem(i).fill_randcau(g);
}

void dmatrix::colfill_randu(const int& j, const random_number_generator& g) {
  fill_column(*this, j, [&g] { return g.better_rand(); });
}

void dmatrix::colfill_randn(const int& j, const random_number_generator& g) {
  fill_column(*this, j, [&g] { return randn(g); });
}

void dmatrix::rowfill_randu(const int& i, const random_number_generator& g) {
  fill_row(*this, i, [&g] { return g.better_rand(); });
}

void dmatrix::rowfill_randn(const int& i, const random_number_generator& g) {
  fill_row(*this, i, [&g] { return randn(g); });
}
