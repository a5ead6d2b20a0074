// The matrix of differentiable variables: a row range over an array of
// dvar_vector rows, each with its own column range, so rows may be ragged.
// The values live in the rows' blocks of the array memory block; the matrix
// owns only the row array, shared between copies through a mat_shapex record
// (the last holder frees it). Assignment to an allocated matrix copies values
// row by row through the recorded vector assignment.
#pragma once

#include <iosfwd>

#include "containers/ad_integer.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/matrix_rows.hpp"

class dmatrix;
class ivector;
class uistream;
class uostream;

// Empty states: rows 1..0 from the constructors and allocations, rows 0..-1
// from copies of an empty matrix, so the two stay distinguishable.
class dvar_matrix : public matrix_rows<dvar_vector, 1, 0> {
 public:
  // Allocating members build into an empty matrix and never release what
  // the matrix held; a last row index below the first gives the empty 1..0.
  dvar_matrix() {}
  dvar_matrix(int nrl, int nrh) { allocate(nrl, nrh); }
  dvar_matrix(int nrl, int nrh, kkludge_object) { allocate(nrl, nrh); }
  dvar_matrix(int nrl, int nrh, int ncl, int nch) { allocate(nrl, nrh, ncl, nch); }
  dvar_matrix(int nrl, int nrh, int ncl, const ivector& nch) { allocate(nrl, nrh, ncl, nch); }
  dvar_matrix(int nrl, int nrh, const ivector& ncl, const ivector& nch) {
    allocate(nrl, nrh, ncl, nch);
  }
  // Shaped like x, then each row takes x's row by the recorded assignment
  // from a constant vector. An empty x gives an allocated matrix without rows.
  dvar_matrix(const dmatrix& x);
  // Shares x's rows and values (an empty x gives the empty 0..-1).
  dvar_matrix(const dvar_matrix& x) { shallow_copy(x); }

  using matrix_rows::allocate;
  // Rows nrl..nrh, each left empty.
  void allocate(int nrl, int nrh);
  void allocate(int nrl, int nrh, int ncl, int nch);
  // Row i gets columns ncl..nch(i); nch must span nrl..nrh (else status 1).
  void allocate(int nrl, int nrh, int ncl, const ivector& nch);
  // Row i gets columns ncl(i)..nch(i); both must span nrl..nrh.
  void allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch);
  // Row i gets columns ncl(i)..nch; ncl must span nrl..nrh.
  void allocate(int nrl, int nrh, const ivector& ncl, int nch);
  // x's rows, each shaped like x's row; values are not copied.
  void allocate(const dmatrix& x);
  void allocate(const dvar_matrix& x);
  // Descriptor forms: row i gets ncl[i]..nch[i], both tested against the row
  // range (descriptor_allocation.cpp); the constructor then zeroes the values,
  // recorded, in the safe build only. Two bounds alone leave the rows empty.
  dvar_matrix(const ad_integer& nrl, const ad_integer& nrh, const index_type& ncl, const index_type& nch);
  void allocate(const ad_integer& nrl, const ad_integer& nrh, const index_type& ncl, const index_type& nch);
  void allocate(ad_integer nrl, ad_integer nrh);

  // Another holder of x's row array, overwriting this one without release.
  void shallow_copy(const dvar_matrix& x);
  // Rows nrl..nrh as a new row array whose rows share this matrix's rows.
  dvar_matrix sub(int nrl, int nrh) const;

  // An empty target shares x; an allocated one must have x's row range
  // (else status 21) and takes x's values row by row, recorded.
  dvar_matrix& operator=(const dvar_matrix& x);
  // The target must be allocated with x's row range and first-row columns
  // (else status 21); each row takes x's row, recorded as a constant copy.
  dvar_matrix& operator=(const dmatrix& x);

  // Row-by-row compound assignments and scalar fills (arith/dvar_matrix_arithmetic.cpp).
  dvar_matrix& operator+=(const dvar_matrix& x);
  dvar_matrix& operator+=(const dmatrix& x);
  dvar_matrix& operator-=(const dvar_matrix& x);
  dvar_matrix& operator-=(const dmatrix& x);
  dvar_matrix& operator*=(double d);
  dvar_matrix& operator*=(const prevariable& x);
  dvar_matrix& operator/=(double d);
  dvar_matrix& operator/=(const prevariable& x);
  dvar_matrix& operator=(double d);
  dvar_matrix& operator=(const prevariable& x);

  // Zeroes every value and records the overwrite; it is built on the saved
  // matrix positions and defined with them.
  void initialize();
  // The rows from a literal such as "{1,2}{3,4}", by recorded assignment.
  void fill(const char* s);
  // Saves for derivative routines (recording/save_restore_matrices.cpp).
  void save_dvar_matrix_position() const;
  void save_dvar_matrix_value() const;

  dvar_vector& operator[](int i) { return bracket_row(i); }
  const dvar_vector& operator[](int i) const { return bracket_row(i); }
  dvar_vector& operator()(int i) {
    check_row(i, "matrix bound exceeded -- row index too low in dvar_matrix::operator()",
              "matrix bound exceeded -- row index too high in dvar_matrix::operator()",
              "value was");
    return m[i];
  }
  // The constant row access tests nothing in either build.
  const dvar_vector& operator()(int i) const { return m[i]; }
  prevariable operator()(int i, int j) const {
#ifdef MORVIL_SAFE_BUILD
    if (i < index_min || i > index_max || j < m[i].indexmin() || j > m[i].indexmax())
      report_element_bound(i, j);
#endif
    return m[i].elem(j);
  }
  using matrix_rows::elem;
  prevariable elem(int i, int j) const { return m[i].elem(j); }
  double& elem_value(int i, int j) const { return m[i].elem_value(j); }

  int operator!() const { return shape == nullptr; }

  // Every row re-based to start at column min, keeping its length.
  void colshift(int min);
  // All row indices up or down by one; every row keeps its storage.
  dvar_matrix& operator++();
  dvar_matrix& operator--();

  // Recorded fills. Those along row i run over the first row's columns,
  // colmin()..colmax(), whatever row i's own range is.
  void rowfill(int i, const dvar_vector& v);
  void colfill(int j, const dvar_vector& v);
  void rowfill_seqadd(const int& i, double base, double offset);
  void colfill_seqadd(const int& j, double base, double offset);
  // Row by row from base in steps of offset; returns the value the element
  // after the last one would get.
  double fill_seqadd(double base, double offset);
  // The seeded fills of dmatrix (special/seeded_variable_fills.cpp), each
  // element set by the recorded assignment from a double.
  void fill_randu(long& seed);
  void fill_randn(long& seed);
  void rowfill_randu(const int& i, long& seed);
  void rowfill_randn(const int& i, long& seed);
  void colfill_randu(const int& j, long& seed);
  void colfill_randn(const int& j, long& seed);
  void fill_randu_ni(long& seed);
  void fill_randn_ni(long& seed);
  void rowfill_randu_ni(const int& i, long& seed);
  void rowfill_randn_ni(const int& i, long& seed);
  void colfill_randu_ni(const int& j, long& seed);
  void colfill_randn_ni(const int& j, long& seed);

  // Text and binary forms: each member does what the stream operator of the
  // same direction does (io/text_variable_array_io.hpp, io/binary_array_io.hpp).
  void write_on(std::ostream& s) const;
  void read_from(std::istream& s);
  void write_on(const uostream& s) const;
  void read_from(const uistream& s);

 private:
  dvar_vector& bracket_row(int i) const {
    check_row(i, "matrix bound exceeded -- row index too low in dvar_matrix::operator[]",
              "matrix bound exceeded -- row index too high in dvar_matrix::operator[]",
              "value was");
    return m[i];
  }
  [[gnu::cold, gnu::noinline]] void report_element_bound(int i, int j) const;
};

// The reverse step of initialize(): clears the adjoints of the saved cells.
void dfmatinit();

// Writes " matrix_copy flags ", each row's copy status line, then a newline.
std::ostream& copy_status(std::ostream& s, const dvar_matrix& m);

// Copies of constants into variables that record nothing: the values are
// written straight into the cells.
// A new matrix shaped like m holding m's values.
dvar_matrix nograd_assign(const dmatrix& m);
// A new matrix shaped like the square m holding its transpose.
dvar_matrix nograd_assign_trans(const dmatrix& m);
// Element (i, ii) of m takes v[i] for every row i (v spans m's rows).
void nograd_assign_column(const dvar_matrix& m, const dvector& v, const int& ii);
// Row i of m takes v's values (v has row i's bounds).
void nograd_assign_row(dvar_matrix& m, const dvector& v, const int& i);
