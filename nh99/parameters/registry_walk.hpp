// How the parameter classes walk their places in the registry's operations:
// the running index and the output vectors that the operations are handed as
// constant references but write through, the flat order of a matrix's
// elements, and the label line of the text parameter file. Internal to the
// parameter classes' sources; not part of quillet.hpp.
#pragma once

#include <ostream>

#include "containers/dvar_matrix.hpp"
#include "containers/dvector.hpp"

namespace registry_walk {

// The registry's running index and output vectors are declared const but are
// written through: the passes always hand over their own variables.
inline int& running(const int& ii) { return const_cast<int&>(ii); }

// Element ii of v, then ii + 1.
inline double& entry(const dvector& v, const int& ii) { return const_cast<dvector&>(v)(running(ii)++); }

// f(row, column) for every element of every allocated row of m, in flat
// order: rows ascending, each row from its lowest column. An unallocated
// matrix has no elements.
template <class F>
void for_each_matrix_element(const dvar_matrix& m, F f) {
  if (m.get_shape() == nullptr) return;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvar_vector& row = m(i);
    if (!row) continue;
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) f(row, j);
  }
}

// "# name:" and a line end.
inline void write_label_line(std::ostream& s, const char* name) { s << "# " << name << ":\n"; }

}  // namespace registry_walk
