// Products, transposes, sums, extrema and columns of imatrix and lmatrix, and
// the imatrix fills. The product goes through dvector dot products, as the
// rest of the library multiplies; sums wrap in unsigned arithmetic. A matrix
// without rows has the empty column range here, so no absent first row is read.
#include "arith/integer_matrix_arithmetic.hpp"

#include <cstdlib>
#include <iostream>

#include "arith/dvector_arithmetic.hpp"
#include "arith/integer_vector_arithmetic.hpp"
#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// Signed overflow is undefined in C++, so the addition is done on unsigned values, where it wraps:
// 2147483647 + 1 comes back as -2147483648.
int wrapping_add(int a, int b) {
  return static_cast<int>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
}

long wrapping_add(long a, long b) {
  return static_cast<long>(static_cast<unsigned long>(a) + static_cast<unsigned long>(b));
}

// The shape is tested before the row bounds. When this fails, the two functions below give 1 and
// 0, so a loop over the columns runs zero times and in_column_range refuses every j.
bool rows_present(const imatrix& m) { return m.get_shape() && m.rowmax() >= m.rowmin(); }
int column_min(const imatrix& m) { return rows_present(m) ? m.colmin() : 1; }
int column_max(const imatrix& m) { return rows_present(m) ? m.colmax() : 0; }

bool in_column_range(const imatrix& m, int j) { return j >= column_min(m) && j <= column_max(m); }
bool in_column_range(const lmatrix& m, int j) {
  return m.get_shape() && j >= m.colmin() && j <= m.colmax();
}

const char* const colsum_range_message = "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n";
const char* const column_range_message = "Row out of bounds in function column(_CONST imatrix& m,int col)\n";

}  // namespace

void imatrix::initialize() {
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) m[i].initialize();
}

void imatrix::fill_seqadd(int base, int step) {
  if (!shape) return;
  // The sequence continues from one allocated row to the next; an
  // unallocated row is skipped without consuming a term.
  int start = base;
  for (int i = index_min; i <= index_max; ++i) {
    ivector& row = m[i];
    if (!row.allocated()) continue;
    row.fill_seqadd(start, step);
    // The next allocated row starts one step after the last value written here. With base 1 and
    // step 2, a row of three gets 1, 3, 5 and leaves start at 5 + 2 = 7, so a following row of two
    // gets 7, 9.
    start = wrapping_add(row.elem(row.indexmax()), step);
  }
}

imatrix operator*(const imatrix& x, const imatrix& m) {
  imatrix result;
  if (column_min(x) != m.rowmin() || column_max(x) != m.rowmax()) {
    ad_fatal(" Incompatible array bounds in imatrix  operator * (_CONST imatrix& x,_CONST imatrix& m)\n", 21);
    return result;
  }
  result.allocate(x.rowmin(), x.rowmax(), column_min(m), column_max(m));
  // Columns form the outer loop so that each column of m is extracted and converted once, then
  // used against every row of x. The dot products are formed in double, so a total beyond the int
  // range gives INT_MIN here instead of wrapping as the sums below do.
  for (int j = column_min(m); j <= column_max(m); ++j) {
    const dvector m_column(column(m, j));
    for (int i = x.rowmin(); i <= x.rowmax(); ++i) {
      const dvector x_row(x(i));
      result(i, j) = truncate_to_int(x_row * m_column);
    }
  }
  return result;
}

ivector diagonal(const imatrix& m) {
  // Equal bounds are required, not just equal counts: rows 1 to 3 with columns 0 to 2 are refused,
  // because m(i, i) uses one index for both.
  if (m.rowmin() != column_min(m) || m.rowmax() != column_max(m)) {
    std::cerr << "Error matrix not square in function diagonal" << std::endl;
    std::exit(21);
  }
  ivector result(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, i);
  return result;
}

imatrix trans(const imatrix& m) {
  imatrix result(column_min(m), column_max(m), m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    // The first row's column range is used for every row, so each row must cover it; elements of a
    // longer row beyond it are not copied.
    for (int j = column_min(m); j <= column_max(m); ++j) result(j, i) = m(i, j);
  }
  return result;
}

ivector colsum(const imatrix& m) {
  ivector result(column_min(m), column_max(m));
  // The totals are accumulated in place row by row, so they must be zero before the loop starts.
  result.initialize();
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = column_min(m); j <= column_max(m); ++j) result(j) = wrapping_add(result(j), m(i, j));
  }
  return result;
}

ivector rowsum(const imatrix& m) {
  ivector result(m.rowmin(), m.rowmax());
  // Each row is summed over its own range, so with ragged rows this can count elements that colsum
  // leaves out.
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = sum(m(i));
  return result;
}

int sum(const imatrix& m) {
  int total = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total = wrapping_add(total, sum(m(i)));
  return total;
}

int max(const imatrix& m) {
  // Starting from the first row's maximum instead of 0 keeps all-negative matrices right: rows
  // (-5, -2) and (-9, -3) start at -2, and -3 does not replace it.
  int largest = max(m[m.rowmin()]);
  for (int i = m.rowmin() + 1; i <= m.rowmax(); ++i) {
    const int row_largest = max(m(i));
    if (row_largest > largest) largest = row_largest;
  }
  return largest;
}

int colsum(const imatrix& m, int j) {
  if (!in_column_range(m, j)) {
    ad_fatal(colsum_range_message, 1);
    return 0;
  }
  int total = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total = wrapping_add(total, m(i, j));
  return total;
}

ivector column(const imatrix& m, int j) {
  ivector result;
  if (!in_column_range(m, j)) {
    ad_fatal(column_range_message, 1);
    return result;
  }
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, j);
  return result;
}

long sum(const lmatrix& m) {
  if (!m.get_shape()) return 0;
  long total = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total = wrapping_add(total, sum(m(i)));
  return total;
}

lvector column(const lmatrix& m, int j) {
  lvector result;
  if (!in_column_range(m, j)) {
    ad_fatal(column_range_message, 1);
    return result;
  }
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, j);
  return result;
}

long colsum(const lmatrix& m, int j) {
  // An unallocated matrix also ends here, since in_column_range refuses every j when there is no
  // shape.
  if (!in_column_range(m, j)) {
    ad_fatal(colsum_range_message, 1);
    return 0;
  }
  long total = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total = wrapping_add(total, m(i, j));
  return total;
}
