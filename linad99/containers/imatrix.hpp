// The constant matrix of ints: a row range over an array of ivector rows,
// each with its own column range. Copies and sub-range views share the row
// array; the last holder frees it. Its empty state is rows 0..-1. In the safe
// build operator[] and operator()(i, j) test their indices (too low ends 21,
// too high 22); operator()(i) and elem test nothing in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/ivector.hpp"
#include "containers/matrix_rows.hpp"

class imatrix_position;

class imatrix : public matrix_rows<ivector, 0, -1> {
 public:
  // Allocating members build into an empty matrix; they never release what
  // the matrix held before.
  imatrix() {}
  imatrix(int nrl, int nrh) { allocate(nrl, nrh); }
  imatrix(int nrl, int nrh, int ncl, int nch) { allocate(nrl, nrh, ncl, nch); }
  imatrix(int nrl, int nrh, const ivector& ncl, const ivector& nch) { allocate(nrl, nrh, ncl, nch); }
  imatrix(int nrl, int nrh, int ncl, const ivector& nch) { allocate(nrl, nrh, ncl, nch); }
  imatrix(int nrl, int nrh, const ivector& row) { allocate(nrl, nrh, row); }
  imatrix(const imatrix& x) { shallow_copy(x); }

  using matrix_rows::allocate;
  // Rows nrl..nrh left unallocated; nrh < nrl gives the unallocated state.
  void allocate(int nrl, int nrh);
  void allocate(int nrl, int nrh, int ncl, int nch);
  // Row i gets columns ncl(i)..nch(i); each vector must span nrl..nrh.
  void allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch);
  void allocate(int nrl, int nrh, int ncl, const ivector& nch);
  // Every row becomes another holder of row's block.
  void allocate(int nrl, int nrh, const ivector& row);
  // x's row range with each row shaped like x's row; values are not copied.
  void allocate(const imatrix& x);
  // Descriptor form: row i gets ncl[i]..nch[i], both tested against the row
  // range before anything is allocated (descriptor_allocation.cpp).
  void allocate(ad_integer nrl, ad_integer nrh, const index_type& ncl, const index_type& nch);

  // Another holder of x's row array, overwriting this one without release.
  void shallow_copy(const imatrix& x) { share(x); }
  // Rows lb..ub as a new row array whose rows share this matrix's row blocks.
  imatrix sub(int lb, int ub) const;

  // Row ranges and first-row columns must match (else the eight bounds, the
  // message and status 21), then the values are copied row by row.
  imatrix& operator=(const imatrix& x);
  // Every element of every row becomes x.
  imatrix& operator=(int x);

  // Defined with the integer matrix arithmetic: every element becomes 0; and
  // one sequence base, base + step, ... continued from row to row, skipping
  // unallocated rows.
  void initialize();
  void fill_seqadd(int base, int step);

  // Saved shapes and saves (recording/saved_matrix_positions, save_restore_matrices).
  explicit imatrix(const imatrix_position& p);
  void save_imatrix_position() const;
  void save_imatrix_value() const;

  ivector& operator[](int i) { return bracket_row(i); }
  const ivector& operator[](int i) const { return bracket_row(i); }
  ivector& operator()(int i) { return m[i]; }
  const ivector& operator()(int i) const { return m[i]; }
  int& operator()(int i, int j) { return element(i, j); }
  const int& operator()(int i, int j) const { return element(i, j); }

 private:
  ivector& bracket_row(int i) const {
    check_row(i, "matrix bound exceeded -- row index too low in imatrix::operator[]",
              "matrix bound exceeded -- row index too high in imatrix::operator[]", "value was");
    return m[i];
  }
  int& element(int i, int j) const {
    check_row(i, "matrix bound exceeded -- row index too low in imatrix::operator()(int, int)",
              "matrix bound exceeded -- row index too high in imatrix::operator()(int, int)",
              "\nvalue was ");
    check_column(i, j, "matrix bound exceeded -- column index too low in imatrix::operator()(int, int)",
                 "matrix bound exceeded -- column index too high in imatrix::operator()(int, int)",
                 "\nvalue was ");
    return m[i].elem(j);
  }
};
