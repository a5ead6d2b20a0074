// The constant matrix of doubles: a row range over an array of dvector rows,
// each with its own column range, so rows may be ragged. Copies, returns by
// value and sub-range views share the row array (and sub views share the
// rows' blocks); the last holder frees it. Its empty state is rows 1..0.
// The safe build tests row and column indices; too low ends 21, too high 22.
#pragma once

#include <iosfwd>

#include "containers/ad_integer.hpp"
#include "containers/dvector.hpp"
#include "containers/matrix_rows.hpp"

class dvar_matrix;
class dvar_matrix_position;
class dmatrix_position;
class ivector;
class random_number_generator;
class uistream;
class uostream;

class dmatrix : public matrix_rows<dvector, 1, 0> {
 public:
  // Allocating members build into an empty matrix; they never release what
  // the matrix held before.
  dmatrix() {}
  dmatrix(int nrl, int nrh) { allocate(nrl, nrh); }
  dmatrix(int nrl, int nrh, int ncl, int nch) { allocate(nrl, nrh, ncl, nch); }
  dmatrix(int nrl, int nrh, const ivector& ncl, const ivector& nch) { allocate(nrl, nrh, ncl, nch); }
  dmatrix(int nrl, int nrh, int ncl, const ivector& nch) { allocate(nrl, nrh, ncl, nch); }
  dmatrix(int nrl, int nrh, const ivector& ncl, int nch) { allocate(nrl, nrh, ncl, nch); }
  dmatrix(const dmatrix& x) { shallow_copy(x); }

  using matrix_rows::allocate;
  // Rows nrl..nrh left unallocated; nrh < nrl gives the unallocated state.
  void allocate(int nrl, int nrh);
  void allocate(int nrl, int nrh, int ncl, int nch);
  // Row i gets columns ncl(i)..nch(i); each vector must span nrl..nrh.
  void allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch);
  void allocate(int nrl, int nrh, int ncl, const ivector& nch);
  void allocate(int nrl, int nrh, const ivector& ncl, int nch);
  // x's row range with each row shaped like x's row; values are not copied.
  void allocate(const dmatrix& x);
  // x's row range with constant rows of x's rows' bounds; values are not
  // copied (defined with dvar_matrix).
  void allocate(const dvar_matrix& x);
  // Descriptor forms: row i gets ncl[i]..nch[i], both tested against the
  // row range (descriptor_allocation.cpp); two bounds alone leave rows empty.
  dmatrix(ad_integer nrl, ad_integer nrh, const index_type& ncl, const index_type& nch);
  void allocate(ad_integer nrl, ad_integer nrh, const index_type& ncl, const index_type& nch);
  void allocate(ad_integer nrl, ad_integer nrh);

  // Another holder of x's row array, overwriting this one without release.
  void shallow_copy(const dmatrix& x);
  // Rows lb..ub as a new row array whose rows share this matrix's row blocks.
  dmatrix sub(int lb, int ub) const;

  // An unallocated matrix becomes a holder of x; an allocated one must match
  // x's row range and first-row columns (else status 21) and takes its values.
  dmatrix& operator=(const dmatrix& x);
  // Every element of every row becomes x.
  dmatrix& operator=(double x);

  dvector& operator[](int i) { return bracket_row(i); }
  const dvector& operator[](int i) const { return bracket_row(i); }
  dvector& operator()(int i) { return paren_row(i); }
  const dvector& operator()(int i) const { return paren_row(i); }
  double& operator()(int i, int j) { return element(i, j); }
  const double& operator()(int i, int j) const { return element(i, j); }
  using matrix_rows::elem;
  double& elem(int i, int j) { return m[i].elem(j); }
  const double& elem(int i, int j) const { return m[i].elem(j); }

  // Shifts every row to start at column min.
  void colshift(int min);
  // All row indices up or down by one; the rows are unchanged.
  dmatrix& operator++();
  dmatrix& operator--();

  void initialize();

  // The fills along row i run over the first row's columns, colmin()..colmax().
  void rowfill(int i, const dvector& v);
  void colfill(int j, const dvector& v);
  void rowfill_seqadd(const int& i, double base, double step);
  void colfill_seqadd(const int& j, double base, double step);
  // Row by row from base in steps of step; returns the value the next element
  // would have had.
  double fill_seqadd(double base, double step);
  // Row k from the lowest from the k-th braced literal of s, one per row (io/).
  void fill(const char* s);
  // Random fills (special/random_fills.cpp): the whole matrix row by row,
  // element j of every row, or row i over the first row's columns.
  void fill_randu(const random_number_generator& g);
  void fill_randn(const random_number_generator& g);
  void colfill_randu(const int& j, const random_number_generator& g);
  void colfill_randn(const int& j, const random_number_generator& g);
  void rowfill_randu(const int& i, const random_number_generator& g);
  void rowfill_randn(const int& i, const random_number_generator& g);
  // Seeded fills from the shared generator (special/seeded_fills.cpp), drawing
  // through copies, so the seed is not changed: the whole-matrix fills give
  // row k (k = 0 for the first row) a copy of seed + 2k, the row and column
  // fills one copy of seed. A row fill covers the first row's columns that
  // row i has, a column fill element j of each row that has it. The forms
  // without _ni reset the generator when they end, the _ni forms leave it running.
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
  // Cauchy deviates row by row (special/random_fills.cpp).
  void fill_randcau(const random_number_generator& g);

  // The square matrix over iv's range with element (i, j) = this(iv(i), iv(j)).
  dmatrix operator()(const ivector& iv) const;

  // Saved shapes, saves and adjoint transfers (recording/saved_matrix_positions, save_restore_matrices).
  explicit dmatrix(const dmatrix_position& p);
  explicit dmatrix(const dvar_matrix_position& p);
  void save_dmatrix_position() const;
  void save_dmatrix_value() const;
  void save_dmatrix_derivatives(const dvar_matrix_position& p) const;
  void save_dmatrix_derivatives_na(const dvar_matrix_position& p) const;

  // Text and binary forms: each member does what the stream operator of the
  // same direction does (io/text_array_io.hpp, io/binary_array_io.hpp).
  void write_on(std::ostream& s) const;
  void read_from(std::istream& s);
  void write_on(const uostream& s) const;
  void read_from(const uistream& s);

 private:
  dvector& bracket_row(int i) const {
    check_row(i, "matrix bound exceeded -- row index too low in dmatrix::operator[]",
              "matrix bound exceeded -- row index too high in dmatrix::operator[]", "value was");
    return m[i];
  }
  dvector& paren_row(int i) const {
    check_row(i, "matrix bound exceeded -- row index too low in dmatrix::operator()",
              "matrix bound exceeded -- row index too high in dmatrix::operator()", "value was");
    return m[i];
  }
  double& element(int i, int j) const {
    paren_row(i);
    check_column(i, j, "matrix bound exceeded -- column index too low in dmatrix::operator()",
                 "matrix bound exceeded -- column index too high in dmatrix::operator()", "value was");
    return m[i].elem(j);
  }
};
