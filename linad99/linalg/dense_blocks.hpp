// The cache-blocked double kernels under the dense routines of variable
// matrices and the constant solves: a strided view of a block of a matrix,
// the matrix product that does the bulk of the work, and the triangular
// solves built on it. A view's element (i, j) lies at data[i * rs + j * cs],
// so a transpose is a view with the strides exchanged and costs nothing.
#pragma once

namespace dense_blocks {

template <class T>
struct strided {
  T* data;
  long rs;  // row stride
  long cs;  // column stride
  int rows;
  int cols;

  T& operator()(int i, int j) const { return data[i * rs + j * cs]; }
  strided block(int i, int j, int r, int c) const { return {&(*this)(i, j), rs, cs, r, c}; }
  strided transposed() const { return {data, cs, rs, cols, rows}; }
  operator strided<const T>() const { return {data, rs, cs, rows, cols}; }
};
using view = strided<double>;
using const_view = strided<const double>;

// A row-major r x c array whose rows lie ld apart.
inline view row_major(double* data, int r, int c, long ld) { return {data, ld, 1, r, c}; }
inline const_view row_major(const double* data, int r, int c, long ld) { return {data, ld, 1, r, c}; }

// C += alpha A B, C's columns contiguous (cs == 1); A is C.rows x k, B k x C.cols.
void add_product(double alpha, const_view a, const_view b, view c);

// B = L^-1 B in place, L the unit lower triangle of l (the diagonal and the
// upper triangle are not read); B's columns contiguous.
void solve_unit_lower(const_view l, view b);
// B = U^-1 B in place, U the upper triangle of u with its diagonal; B's
// columns contiguous.
void solve_upper(const_view u, view b);

}  // namespace dense_blocks
