// Matrices of df1b2variables: rows are df1b2vectors with bounds of their own,
// so rows may be ragged. The row array is shared by copies and destroyed
// with the last of them.
#pragma once

#include "df1b2/df1b2vector.hpp"
#include "strings/adstring.hpp"

class dmatrix;
class index_type;

class df1b2matrix {
 public:
  int index_min = 1;
  int index_max = 0;
  // Biased: row i is v[i]; null while unallocated.
  df1b2vector* v = nullptr;

  df1b2matrix() = default;
  // Rows nrl..nrh, each an unallocated df1b2vector.
  df1b2matrix(int nrl, int nrh);
  // Rows nrl..nrh, each allocated over ncl..nch.
  df1b2matrix(int nrl, int nrh, int ncl, int nch) { allocate(nrl, nrh, ncl, nch); }
  // Shares m's rows.
  df1b2matrix(const df1b2matrix& m);
  ~df1b2matrix();
  // Row i := m(i) for each row of m by the df1b2vector assignment (an
  // unallocated row takes a share of m's row).
  df1b2matrix& operator=(const df1b2matrix& m);
  // Row i := d(i) for each row of d by the df1b2vector assignment of a dvector.
  df1b2matrix& operator=(const dmatrix& d);
  // Every element of every row := x (recorded assignments).
  df1b2matrix& operator=(const df1b2variable& x);
  // Every element := x by the assignment of a double.
  df1b2matrix& operator=(double x);
  // Every element := 0.0.
  void initialize() { *this = 0.0; }

  void allocate(int nrl, int nrh, int ncl, int nch);
  // Row i over ncl(i)..nch(i); a bound given as a single number holds for every row.
  void allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch);
  // The same, the matrix labelled name.
  void allocate(int nrl, int nrh, int ncl, int nch, const char* name);
  void allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* name);
  void deallocate();

  // The name given to the last named allocate (empty before one).
  const adstring& label() const { return label_; }

  int allocated() const { return v != nullptr; }
  int rowmin() const { return index_min; }
  int rowmax() const { return index_max; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int size() const { return index_max - index_min + 1; }
  df1b2vector& operator[](int i) const { return (*this)(i); }
  df1b2vector& operator()(int i) const {
    check_df1b2_index("df1b2matrix", i, index_min, index_max);
    return v[i];
  }
  df1b2variable& operator()(int i, int j) const { return (*this)(i)(j); }
  // The bounds and length of the first row.
  int colmin() const { return (*this)(index_min).indexmin(); }
  int colmax() const { return (*this)(index_min).indexmax(); }
  int colsize() const { return (*this)(index_min).size(); }

 private:
  // Rows nrl..nrh, row i prepared by shape(row, i).
  template <class Shape>
  void make_rows(int nrl, int nrh, Shape shape);
  // assign(element) for every element, row by row.
  template <class Assign>
  void assign_elements(Assign assign);

  shared_elements<df1b2vector>* rows_ = nullptr;
  adstring label_;
};
