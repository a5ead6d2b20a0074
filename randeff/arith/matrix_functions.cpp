// Functions of df1b2 matrices. Elementwise results share the blocks of their
// elements' temporaries; sums, columns and transposes have blocks of their
// own and record each element's assignment or accumulation.
#include "arith/matrix_functions.hpp"

#include "arith/elementary_functions.hpp"
#include "arith/elementwise_result.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "containers/dmatrix.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// The matrix over m's rows and each row's bounds whose element (i, j) is f(m(i, j)).
template <class Function>
df1b2matrix each_element(const df1b2matrix& m, Function f) {
  // Only the row range is set here; each row takes its bounds from the vector assigned to it, so
  // ragged rows keep their shape.
  df1b2matrix z(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    z(i) = elementwise_over(m(i), f);
  }
  return z;
}

}  // namespace

df1b2matrix exp(const df1b2matrix& m) {
  // The lambda is needed because the bare name of an overloaded function cannot be deduced as
  // Function; on an element it picks the scalar exp.
  return each_element(m, [](const df1b2variable& e) { return exp(e); });
}
df1b2matrix mfexp(const df1b2matrix& m) {
  // Past 60 the scalar function leaves e^x: an element of 61 has t = 1 and gives 1.5 e^60.
  return each_element(m, [](const df1b2variable& e) { return mfexp(e); });
}
df1b2matrix square(const df1b2matrix& m) {
  return each_element(m, [](const df1b2variable& e) { return square(e); });
}
df1b2matrix cos(const df1b2matrix& m) {
  return each_element(m, [](const df1b2variable& e) { return cos(e); });
}
df1b2matrix sin(const df1b2matrix& m) {
  return each_element(m, [](const df1b2variable& e) { return sin(e); });
}
df1b2matrix log(const df1b2matrix& m) {
  return each_element(m, [](const df1b2variable& e) { return log(e); });
}

df1b2vector colsum(const df1b2matrix& m) {
  df1b2vector z(m.colmin(), m.colmax());
  z.initialize();
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = z.indexmin(); j <= z.indexmax(); ++j) z(j) += m(i, j);
  }
  return z;
}

df1b2vector rowsum(const df1b2matrix& m) {
  df1b2vector z(m.rowmin(), m.rowmax());
  z.initialize();
  // The first row's bounds serve for each row: with a first row over 1..2, a row 5, 6, 7 over 1..3
  // adds up to 11, not 18.
  const int cmin = m.colmin();
  const int cmax = m.colmax();
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = cmin; j <= cmax; ++j) z(i) += m(i, j);
  }
  return z;
}

df1b2vector column(const df1b2matrix& m, int n) {
  if (n < m.colmin() || n > m.colmax()) {
    ad_fatal("Index out of range in  df1b2vector column(const df1b2matrix& M,int n) \n", 1);
    return df1b2vector();
  }
  df1b2vector z(m.rowmin(), m.rowmax());
  // z already has its blocks, so this copies the element and records the assignment instead of
  // sharing m's block.
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) z(i) = m(i, n);
  return z;
}

df1b2matrix trans(const df1b2matrix& m) {
  const int cmin = m.colmin();
  const int cmax = m.colmax();
  // The rows are allocated up front because the loop fills z column by column; m over 1..2 by 0..3
  // gives z over 0..3 by 1..2.
  df1b2matrix z(cmin, cmax, m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = cmin; j <= cmax; ++j) z(j, i) = m(i, j);
  }
  return z;
}

df1b2matrix outer_prod(const df1b2vector& x, const df1b2vector& y) {
  df1b2matrix z(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    z(i) = elementwise_over(y, [&](const df1b2variable& e) { return x(i) * e; });
  }
  return z;
}

dmatrix value(const df1b2matrix& m) {
  dmatrix z(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const df1b2vector& row = m(i);
    z(i).allocate(row.indexmin(), row.indexmax());
    // Plain doubles are copied, so nothing is recorded and no derivative passes through the
    // result.
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) z(i)(j) = *row(j).u;
  }
  return z;
}

int size_count(const df1b2matrix& m) {
  int n = 0;
  // Rows over 1..3 and 0..1 count 3 + 2 = 5; an empty row lb..lb - 1 adds 0.
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) n += m(i).indexmax() - m(i).indexmin() + 1;
  return n;
}
