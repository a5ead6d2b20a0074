// The row array behind the constant matrices. A matrix is a biased array of
// complete row vectors (so rows may be ragged) made by array new and owned by
// a shape record that counts the extra holders: copies share the array and the
// last holder frees it. matrix_rows carries what dmatrix and imatrix share;
// each type keeps its own messages, empty state and assignment rules.
#pragma once

#include <cstddef>
#include <new>

#include "containers/mat_shape.hpp"
#include "engine/exit_hooks.hpp"

class ivector;

// 1 when v's bounds are not exactly lb..ub, else 0.
int ivector_check(const ivector& v, int lb, int ub);

// Writes text, suffix and index with nothing between them to standard error
// and ends through the exit hook with status.
[[gnu::cold, gnu::noinline]] void report_matrix_bound(const char* text, const char* suffix, int index,
                                                      int status);

// The safe build's index test of a matrix accessor: above hi gives the
// too-high text and status 22, below lo the too-low text and status 21.
inline void check_matrix_index(int i, int lo, int hi, const char* too_low, const char* too_high,
                               const char* suffix) {
#ifdef MORVIL_SAFE_BUILD
  if (i > hi) report_matrix_bound(too_high, suffix, i, 22);
  if (i < lo) report_matrix_bound(too_low, suffix, i, 21);
#else
  (void)i, (void)lo, (void)hi, (void)too_low, (void)too_high, (void)suffix;
#endif
}

// n unallocated rows by array new, which keeps the count in front of the first
// row so the release destroys that many. When they cannot be had (or n is
// negative) failure_text is reported with status 21 and the result is null.
template <class Row>
Row* new_row_array(long long n, const char* failure_text) {
  Row* rows = n < 0 ? nullptr : new (std::nothrow) Row[static_cast<std::size_t>(n)];
  if (!rows) ad_fatal(failure_text, 21);
  return rows;
}

// The release of a holder of a shared row array: while others hold it, only
// the count drops; the last holder destroys the rows from the last to the
// first (each frees its block by its own rules), then the array and the record.
template <class Row, class Shape>
void release_row_array(Row*& m, Shape*& shape, Row* first_row) {
  if (!shape) return;
  if (shape->get_ncopies() != 0) {
    shape->decr_ncopies();
  } else {
    delete[] first_row;
    delete shape;
  }
  m = nullptr;
  shape = nullptr;
}

// Rows, bounds and sharing of a matrix whose row range lives in the object.
// EmptyMin..EmptyMax is the row range of the unallocated state.
template <class Row, int EmptyMin, int EmptyMax>
class matrix_rows {
 public:
  matrix_rows(const matrix_rows&) = delete;
  matrix_rows& operator=(const matrix_rows&) = delete;

  // The unallocated state, without releasing anything.
  void allocate() {
    index_min = EmptyMin;
    index_max = EmptyMax;
    m = nullptr;
    shape = nullptr;
  }
  // Drops this holder: the rows go with the last one. The row bounds stay.
  void deallocate() {
    release_row_array(m, shape, shape ? static_cast<Row*>(shape->get_pointer()) : nullptr);
  }

  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int rowmin() const { return index_min; }
  int rowmax() const { return index_max; }
  int rowsize() const { return index_max - index_min + 1; }
  // The column range is that of the first row; the matrix must have rows.
  int colmin() const { return m[index_min].indexmin(); }
  int colmax() const { return m[index_min].indexmax(); }
  int colsize() const { return m[index_min].size(); }

  // Row i without a test in either build.
  Row& elem(int i) { return m[i]; }
  const Row& elem(int i) const { return m[i]; }

  // The sharing record (null when unallocated), for holder counts.
  const mat_shapex* get_shape() const { return shape; }

  // Renumbers the rows so that the first is min; the rows and the record
  // are not touched.
  void rowshift(int min) {
    if (m) m += index_min - min;
    index_max += min - index_min;
    index_min = min;
  }

 protected:
  matrix_rows() { allocate(); }
  ~matrix_rows() { deallocate(); }

  // True when row index_min exists to be read.
  bool has_rows() const { return m != nullptr && index_max >= index_min; }

  // Makes this matrix a holder of x's row array; no value is copied.
  void share(const matrix_rows& x) {
    index_min = x.index_min;
    index_max = x.index_max;
    m = x.m;
    shape = x.shape;
    if (shape) shape->incr_ncopies();
  }

  // A new array of nrh - nrl + 1 unallocated rows, biased so that row i is
  // m[i], and its record; false after failure_text (status 21).
  bool allocate_row_array(int nrl, int nrh, const char* failure_text) {
    index_min = nrl;
    index_max = nrh;
    Row* rows = new_row_array<Row>(static_cast<long long>(nrh) - nrl + 1, failure_text);
    if (!rows) {
      allocate();
      return false;
    }
    mat_shapex* record = new (std::nothrow) mat_shapex(rows);
    if (!record) {
      ad_fatal(failure_text, 21);
      delete[] rows;
      allocate();
      return false;
    }
    shape = record;
    m = rows - nrl;
    return true;
  }

  // Rows nrl..nrh with columns lower(i)..upper(i). An empty row range gives
  // the unallocated state. When bounds_match is false, mismatch_text ends the
  // run with status 1, before the row array exists or, with
  // test_after_rows, once it does.
  template <class Lower, class Upper>
  void allocate_ragged(int nrl, int nrh, bool bounds_match, const char* mismatch_text,
                       bool test_after_rows, const char* failure_text, Lower lower, Upper upper) {
    if (nrh < nrl) {
      allocate();
      return;
    }
    if (!bounds_match && !test_after_rows) {
      ad_fatal(mismatch_text, 1);
      return;
    }
    if (!allocate_row_array(nrl, nrh, failure_text)) return;
    if (!bounds_match) {
      ad_fatal(mismatch_text, 1);
      return;
    }
    for (int i = nrl; i <= nrh; ++i) m[i].allocate(lower(i), upper(i));
  }

  // x's row range, each row allocated with the bounds of x's row; no value is
  // copied. There is no empty-range test: a source without rows gives an
  // allocated matrix whose rows (if any) are unallocated.
  void allocate_like(const matrix_rows& x, const char* failure_text) {
    if (!allocate_row_array(x.index_min, x.index_max, failure_text) || !x.m) return;
    for (int i = index_min; i <= index_max; ++i) m[i].allocate(x.m[i]);
  }

  // Row by row vector assignment from x, unless both share one row array.
  void assign_rows(const matrix_rows& x) {
    if (m == x.m) return;
    for (int i = index_min; i <= index_max; ++i) m[i] = x.m[i];
  }

  void check_row(int i, const char* too_low, const char* too_high, const char* suffix) const {
    check_matrix_index(i, index_min, index_max, too_low, too_high, suffix);
  }
  // Tests column j against the bounds of row i, which must exist.
  void check_column(int i, int j, const char* too_low, const char* too_high, const char* suffix) const {
#ifdef MORVIL_SAFE_BUILD
    check_matrix_index(j, m[i].indexmin(), m[i].indexmax(), too_low, too_high, suffix);
#else
    (void)i, (void)j, (void)too_low, (void)too_high, (void)suffix;
#endif
  }

  int index_min;
  int index_max;
  Row* m;
  mat_shapex* shape;
};
