// Shape records of matrices. mat_shapex owns the row array of a dmatrix,
// imatrix or dvar_matrix (it keeps the address to free) and counts the holders
// beyond the first; mat_shape is the record of lmatrix, which keeps its row and
// column bounds only here. Both come from the general heap, not from a pool.
#pragma once

class mat_shapex {
 public:
  void* trueptr;
  unsigned int ncopies;

  mat_shapex() : trueptr(nullptr), ncopies(0) {}
  explicit mat_shapex(void* p) : trueptr(p), ncopies(0) {}

  void* get_pointer() const { return trueptr; }
  unsigned int get_ncopies() const { return ncopies; }
  unsigned int incr_ncopies() { return ++ncopies; }
  unsigned int decr_ncopies() { return --ncopies; }
};

class mat_shape {
 public:
  unsigned int ncopies;
  unsigned int nrows;
  unsigned int ncols;
  int row_min;
  int row_max;
  int col_min;
  int col_max;

  // Leaves every field unset, as a record about to be filled in.
  mat_shape() {}
  // The counts are computed in unsigned arithmetic, so extreme bounds wrap
  // rather than overflow.
  mat_shape(int rl, int rh, int cl, int ch)
      : ncopies(0),
        nrows(static_cast<unsigned int>(rh) - static_cast<unsigned int>(rl) + 1u),
        ncols(static_cast<unsigned int>(ch) - static_cast<unsigned int>(cl) + 1u),
        row_min(rl),
        row_max(rh),
        col_min(cl),
        col_max(ch) {}

  unsigned int get_ncopies() const { return ncopies; }
  unsigned int incr_ncopies() { return ++ncopies; }
  unsigned int decr_ncopies() { return --ncopies; }

  // Renumber one pair of bounds so that it starts at min; the counts stay.
  void rowshift(int min) {
    row_max += min - row_min;
    row_min = min;
  }
  void colshift(int min) {
    col_max += min - col_min;
    col_min = min;
  }
};
