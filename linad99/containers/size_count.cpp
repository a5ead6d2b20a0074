// Element counts of containers.
#include "containers/size_count.hpp"

#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvector.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d3_array.hpp"

int size_count(const dvector& v) { return v.allocated() ? v.size() : 0; }

// Summing row by row keeps ragged matrices right: rows 1..3 with columns 1..j give 1 + 2 + 3 = 6,
// while row count times first-row length would give 3.
int size_count(const dmatrix& m) {
  if (!m.get_shape()) return 0;
  int count = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvector& row = m.elem(i);
    count += row.indexmax() - row.indexmin() + 1;
  }
  return count;
}

int size_count(const dvar_matrix& m) {
  if (!m) return 0;
  int count = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvar_vector& row = m.elem(i);
    // The double negation turns operator! into an allocated test, so size() is read only from rows
    // that have cells.
    if (!!row) count += row.size();
  }
  return count;
}

int size_count(const dvar3_array& a) {
  if (!a) return 0;
  int count = 0;
  // A slice without a row array adds 0 through the matrix overload, so a partly allocated array
  // can be counted.
  for (int i = a.slicemin(); i <= a.slicemax(); ++i) count += size_count(a.elem(i));
  return count;
}

int size_count(const dvar_vector& x) { return !!x ? x.indexmax() - x.indexmin() + 1 : 0; }

int size_count(const dvar4_array& x) {
  if (!x) return 0;
  int n = 0;
  for (int l = x.hslicemin(); l <= x.hslicemax(); ++l) n += size_count(x.elem(l));
  return n;
}

int size_count(const d3_array& x) {
  if (!x) return 0;
  int n = 0;
  for (int k = x.slicemin(); k <= x.slicemax(); ++k) n += size_count(x.elem(k));
  return n;
}

int size_count(const d4_array& x) {
  if (!x) return 0;
  int n = 0;
  // Each level defers to the overload one dimension lower: two hyperslices of three 4 by 5 slices
  // add 60 + 60 = 120.
  for (int l = x.indexmin(); l <= x.indexmax(); ++l) n += size_count(x.elem(l));
  return n;
}
