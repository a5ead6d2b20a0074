// The constant matrix of longs: an array of lvector rows whose bounds live
// only in the mat_shape record (row and column ranges as allocated, with their
// counts), so a ragged lmatrix reports the columns of its first row. Copies
// share the row array and the last holder frees it. The safe build tests the
// row and column indices of every accessor but elem.
#pragma once

#include "containers/lvector.hpp"
#include "containers/mat_shape.hpp"
#include "containers/matrix_rows.hpp"

class imatrix;
class ivector;
class lmatrix_position;

class lmatrix {
 public:
  // Allocating members build into an empty matrix; they never release what
  // the matrix held before. There is no empty-range test: nrh = nrl - 1 gives
  // an allocated matrix without rows.
  lmatrix() : m(nullptr), shape(nullptr) {}
  lmatrix(int nrl, int nrh, int ncl, int nch) : lmatrix() { allocate(nrl, nrh, ncl, nch); }
  lmatrix(int nrl, int nrh, const ivector& ncl, const ivector& nch) : lmatrix() {
    allocate(nrl, nrh, ncl, nch);
  }
  lmatrix(int nrl, int nrh, int ncl, const ivector& nch) : lmatrix() { allocate(nrl, nrh, ncl, nch); }
  lmatrix(const lmatrix& x) : lmatrix() { shallow_copy(x); }
  // A matrix of a saved shape, values not set (recording/saved_matrix_positions.cpp).
  explicit lmatrix(const lmatrix_position& p);
  ~lmatrix() { deallocate(); }

  // The unallocated state, without releasing anything.
  void allocate() {
    m = nullptr;
    shape = nullptr;
  }
  void allocate(int nrl, int nrh, int ncl, int nch);
  // Row i gets columns ncl(i)..nch(i); each vector must span nrl..nrh. The
  // record keeps the first row's columns.
  void allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch);
  void allocate(int nrl, int nrh, int ncl, const ivector& nch);
  // x's bounds with each row shaped like x's row; values are not copied.
  void allocate(const lmatrix& x);

  // Another holder of x's row array, overwriting this one without release.
  void shallow_copy(const lmatrix& x);
  // Drops this holder: the rows go with the last one.
  void deallocate() { release_row_array(m, shape, shape ? m + shape->row_min : nullptr); }

  // The four bounds must match x's (else status 21); values are copied row
  // by row. An unallocated matrix becomes a holder of x instead.
  lmatrix& operator=(const lmatrix& x);
  // The row range and the columns must match x's row range and first row
  // (else status 21); each row receives x's row converted to longs.
  lmatrix& operator=(const imatrix& x);

  // The bounds are read from the record: the matrix must be allocated.
  int indexmin() const { return shape->row_min; }
  int indexmax() const { return shape->row_max; }
  int rowmin() const { return shape->row_min; }
  int rowmax() const { return shape->row_max; }
  int colmin() const { return shape->col_min; }
  int colmax() const { return shape->col_max; }
  int rowsize() const { return static_cast<int>(shape->nrows); }
  int colsize() const { return static_cast<int>(shape->ncols); }
  const mat_shape* get_shape() const { return shape; }

  lvector& operator[](int i) { return bracket_row(i); }
  const lvector& operator[](int i) const { return bracket_row(i); }
  lvector& operator()(int i) { return paren_row(i); }
  const lvector& operator()(int i) const { return paren_row(i); }
  long& operator()(int i, int j) { return element(i, j); }
  const long& operator()(int i, int j) const { return element(i, j); }
  lvector& elem(int i) { return m[i]; }
  const lvector& elem(int i) const { return m[i]; }

  void initialize();

 private:
  // Row i is tested against row_min..row_min + nrows - 1.
  void check_row(int i, const char* too_low, const char* too_high, const char* suffix) const {
#ifdef MORVIL_SAFE_BUILD
    check_matrix_index(i, shape->row_min, shape->row_min + static_cast<int>(shape->nrows) - 1, too_low,
                       too_high, suffix);
#else
    (void)i, (void)too_low, (void)too_high, (void)suffix;
#endif
  }
  lvector& bracket_row(int i) const {
    check_row(i, "matrix bound exceeded -- row index too low in lmatrix::operator[]",
              "matrix bound exceeded -- row index too high in lmatrix::operator[]", "value was");
    return m[i];
  }
  lvector& paren_row(int i) const {
    check_row(i, "matrix bound exceeded -- row index too low in lmatrix::operator()",
              "matrix bound exceeded -- row index too high in lmatrix::operator()", "value was");
    return m[i];
  }
  long& element(int i, int j) const {
    check_row(i, "matrix bound exceeded -- row index too low in lmatrix::operator()(int, int)",
              "matrix bound exceeded -- row index too high in lmatrix::operator()(int, int)",
              "\nvalue was ");
#ifdef MORVIL_SAFE_BUILD
    check_matrix_index(j, m[i].indexmin(), m[i].indexmax(),
                       "matrix bound exceeded -- column index too low in lmatrix::operator()(int, int)",
                       "matrix bound exceeded -- column index too high in lmatrix::operator()(int, int)",
                       "\nvalue was ");
#endif
    return m[i].elem(j);
  }

  // The record for nrl..nrh with columns cl..ch, then the rows, row i with
  // columns lower(i)..upper(i).
  template <class Lower, class Upper>
  void build(int nrl, int nrh, int cl, int ch, Lower lower, Upper upper);

  lvector* m;
  mat_shape* shape;
};
