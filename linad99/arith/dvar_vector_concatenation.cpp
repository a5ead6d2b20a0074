// Concatenation of vectors: a's elements then b's, renumbered from 1. The
// variable form copies each element with the recorded scalar assignment, so
// each adjoint of the result flows back to the element it came from; there is
// no whole-vector record.
#include "arith/dvar_vector_arithmetic.hpp"

// z_k = a_(lb(a) + k - 1) for k <= n(a), b_(lb(b) + k - n(a) - 1) after
// dz_k/d(that element) = 1
dvar_vector operator&(const dvar_vector& a, const dvar_vector& b) {
  const int na = a.size();
  const int nb = b.size();
  dvar_vector z(1, na + nb);
  for (int k = 1; k <= na; ++k) z.elem(k) = a.elem(a.index_min + k - 1);
  for (int k = 1; k <= nb; ++k) z.elem(na + k) = b.elem(b.index_min + k - 1);
  return z;
}

dvector operator&(const dvector& a, const dvector& b) {
  const int na = a.size();
  const int nb = b.size();
  dvector z(1, na + nb);
  const double* pa = a.get_v();
  const double* pb = b.get_v();
  for (int k = 1; k <= na; ++k) z.elem(k) = pa[a.indexmin() + k - 1];
  for (int k = 1; k <= nb; ++k) z.elem(na + k) = pb[b.indexmin() + k - 1];
  return z;
}
