// Matrix positions: the row range of a matrix and, per row, its column bounds
// and offset element pointer, saved on the derivative-information stack so a
// derivative routine reaches the rows' cells (by then holding adjoints) after
// the matrix is gone. A position never owns what it names; it keeps its three
// per-row vectors itself, and copies of it copy them element by element.
#pragma once

#include "containers/ivector.hpp"
#include "containers/ptr_vector.hpp"
#include "recording/saved_positions.hpp"

class dmatrix;
class dvar_matrix;
class imatrix;

// What the four matrix positions share: rows row_min..row_max, row i with
// columns lb(i)..ub(i) whose element pointer is ptr(i) (null for no storage).
class matrix_position {
 public:
  int row_min;
  int row_max;
  ivector lb;
  ivector ub;
  ptr_vector ptr;

  // Rows min..max, each empty: columns 0..-1 and a null pointer.
  matrix_position(int min, int max);
  matrix_position(const matrix_position& p);
  // Positions are rebuilt by their restores rather than reassigned.
  matrix_position& operator=(const matrix_position&) = delete;

  int& rowmin() { return row_min; }
  int& rowmax() { return row_max; }
  const int& rowmin() const { return row_min; }
  const int& rowmax() const { return row_max; }
  ivector& colmin() { return lb; }
  ivector& colmax() { return ub; }
  const ivector& colmin() const { return lb; }
  const ivector& colmax() const { return ub; }

  // True when lb and ub both run over exactly row_min..row_max.
  bool bounds_cover_rows() const;
  bool has_row(int i) const { return i >= row_min && i <= row_max; }
  // Sets row i's entries; i must lie inside the position.
  void set_row(int i, int first, int last, const void* p) {
    lb.elem(i) = first;
    ub.elem(i) = last;
    ptr.elem(i) = const_cast<void*>(p);
  }

 protected:
  ~matrix_position() = default;
};

class dvar_matrix_position : public matrix_position {
 public:
  using matrix_position::matrix_position;
  // Each allocated row's bounds and cell pointer; an unallocated row is
  // recorded as 0, -1, null. The int is not used.
  dvar_matrix_position(const dvar_matrix& m, int);

  // Row i's vector position. A row outside the position ends the run, so
  // nothing beside the position is reached through it.
  dvar_vector_position operator()(int i) const {
    if (!has_row(i)) {
      report_row_out_of_range();
      return dvar_vector_position();
    }
    dvar_vector_position row;
    row.min = lb.elem(i);
    row.max = ub.elem(i);
    row.va = static_cast<double_and_int*>(ptr.elem(i));
    return row;
  }

 private:
  [[gnu::cold, gnu::noinline]] static void report_row_out_of_range();
};

class dmatrix_position : public matrix_position {
 public:
  using matrix_position::matrix_position;
  // Each row's bounds and offset element pointer.
  explicit dmatrix_position(const dmatrix& m);

  // Row i's vector position; a row outside the position ends the run.
  dvector_position operator()(int i) const {
    if (!has_row(i)) {
      report_row_out_of_range();
      return dvector_position();
    }
    return dvector_position(lb.elem(i), ub.elem(i), static_cast<double*>(ptr.elem(i)));
  }

 private:
  [[gnu::cold, gnu::noinline]] static void report_row_out_of_range();
};

class imatrix_position : public matrix_position {
 public:
  using matrix_position::matrix_position;
  explicit imatrix_position(const imatrix& m);
};

// Built over a row range and filled in row by row; lmatrix(const
// lmatrix_position&) rebuilds a matrix of its shape.
class lmatrix_position : public matrix_position {
 public:
  using matrix_position::matrix_position;
};
