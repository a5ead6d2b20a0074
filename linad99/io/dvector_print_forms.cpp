// The one-value-per-line and short-zero text forms of a real vector.
#include "io/dvector_print_forms.hpp"

#include <ostream>

// Both selectors hold only the vector's address, and the operators below walk from indexmin to
// indexmax when the selector is inserted; an unallocated vector leaves the stream untouched.
pre_column_print column_print(const dvector& v) { return pre_column_print(v); }
pre_zero_print zero_print(const dvector& v) { return pre_zero_print(v); }

std::ostream& operator<<(std::ostream& s, const pre_column_print& p) {
  const dvector& v = *p.ptr;
  if (!v) return s;
  // std::endl also flushes, so a long vector costs one flush per element.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) s << v.elem(i) << std::endl;
  return s;
}

std::ostream& operator<<(std::ostream& s, const pre_zero_print& p) {
  const dvector& v = *p.ptr;
  if (!v) return s;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) {
    if (v.elem(i) == 0.0) {
      s << "0 ";
    } else {
      s << v.elem(i) << ' ';
    }
  }
  return s;
}
