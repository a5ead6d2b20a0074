// The caller's storage order of matrices and 3-dimensional arrays, walked
// once for both directions so the copy back always writes the places the
// copy in read. Column orders run over the span of columns (and rows) that
// any row (or slice) holds and visit only the elements that exist.
#include "caller_bound/caller_memory_order.hpp"

#include <algorithm>
#include <climits>

int AD_gaussflag = 0;

namespace caller_memory {

namespace {

double& cell(dvector& r, int j) { return r.elem(j); }
double& cell(const dvar_vector& r, int j) { return r.elem_value(j); }
double value_of(const dvector& r, int j) { return r.elem(j); }
double value_of(const dvar_vector& r, int j) { return r.elem_value(j); }

template <class Row>
bool holds(const Row& row, long long j) {
  return !(!row) && row.indexmin() <= j && j <= row.indexmax();
}

// The span of an empty set of rows, which loops over it leave untouched.
constexpr long long no_lo = LLONG_MAX;
constexpr long long no_hi = LLONG_MIN;

// Widens [lo, hi] by the range of row; rows without elements add nothing.
template <class Row>
void widen(const Row& row, long long& lo, long long& hi) {
  if (!row || row.indexmax() < row.indexmin()) return;
  lo = std::min<long long>(lo, row.indexmin());
  hi = std::max<long long>(hi, row.indexmax());
}

template <class Matrix>
bool has_rows(const Matrix& m) {
  return m.get_shape() != nullptr && m.rowmax() >= m.rowmin();
}

// visit(row, j) for every element of m in the caller's matrix order.
template <class Matrix, class Visit>
void visit_matrix(Matrix& m, Visit visit) {
  if (!has_rows(m)) return;
  if (AD_gaussflag) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
      auto& row = m.elem(i);
      if (!row) continue;
      for (int j = row.indexmin(); j <= row.indexmax(); ++j) visit(row, j);
    }
    return;
  }
  long long lo = no_lo, hi = no_hi;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) widen(m.elem(i), lo, hi);
  for (long long j = lo; j <= hi; ++j) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
      auto& row = m.elem(i);
      if (holds(row, j)) visit(row, static_cast<int>(j));
    }
  }
}

// visit(row, j) for every element of a: for each column, for each row, the
// slices that hold that element.
template <class Array, class Visit>
void visit_array(Array& a, Visit visit) {
  if (!a) return;
  long long rlo = no_lo, rhi = no_hi, clo = no_lo, chi = no_hi;
  for (int k = a.indexmin(); k <= a.indexmax(); ++k) {
    const auto& slice = a.elem(k);
    if (!has_rows(slice)) continue;
    rlo = std::min<long long>(rlo, slice.rowmin());
    rhi = std::max<long long>(rhi, slice.rowmax());
    for (int i = slice.rowmin(); i <= slice.rowmax(); ++i) widen(slice.elem(i), clo, chi);
  }
  for (long long j = clo; j <= chi; ++j) {
    for (long long i = rlo; i <= rhi; ++i) {
      for (int k = a.indexmin(); k <= a.indexmax(); ++k) {
        auto& slice = a.elem(k);
        if (!has_rows(slice) || i < slice.rowmin() || i > slice.rowmax()) continue;
        auto& row = slice.elem(static_cast<int>(i));
        if (holds(row, j)) visit(row, static_cast<int>(j));
      }
    }
  }
}

template <class Object, class Walk>
void copy_in_by(Object& x, const double* d, Walk walk) {
  walk(x, [&d](auto& row, int j) { cell(row, j) = *d++; });
}

template <class Object, class Walk>
void copy_out_by(const Object& x, double* d, Walk walk) {
  walk(x, [&d](const auto& row, int j) { *d++ = value_of(row, j); });
}

template <class Object, class Walk>
std::size_t count_by(const Object& x, Walk walk) {
  std::size_t n = 0;
  walk(x, [&n](const auto&, int) { ++n; });
  return n;
}

const auto matrix_walk = [](auto& m, auto visit) { visit_matrix(m, visit); };
const auto array_walk = [](auto& a, auto visit) { visit_array(a, visit); };

}  // namespace

void copy_in(dvector& x, const double* d) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x.elem(i) = *d++;
}

void copy_in(const dvar_vector& x, const double* d) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x.elem_value(i) = *d++;
}

void copy_in(dmatrix& x, const double* d) { copy_in_by(x, d, matrix_walk); }
void copy_in(const dvar_matrix& x, const double* d) { copy_in_by(x, d, matrix_walk); }
void copy_in(d3_array& x, const double* d) { copy_in_by(x, d, array_walk); }
void copy_in(const dvar3_array& x, const double* d) { copy_in_by(x, d, array_walk); }

void copy_out(const dvector& x, double* d) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) *d++ = x.elem(i);
}

void copy_out(const dvar_vector& x, double* d) {
  if (!x) return;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) *d++ = x.elem_value(i);
}

void copy_out(const dmatrix& x, double* d) { copy_out_by(x, d, matrix_walk); }
void copy_out(const dvar_matrix& x, double* d) { copy_out_by(x, d, matrix_walk); }
void copy_out(const d3_array& x, double* d) { copy_out_by(x, d, array_walk); }
void copy_out(const dvar3_array& x, double* d) { copy_out_by(x, d, array_walk); }

std::size_t element_count(const dmatrix& x) { return count_by(x, matrix_walk); }
std::size_t element_count(const dvar_matrix& x) { return count_by(x, matrix_walk); }
std::size_t element_count(const d3_array& x) { return count_by(x, array_walk); }
std::size_t element_count(const dvar3_array& x) { return count_by(x, array_walk); }

}  // namespace caller_memory
