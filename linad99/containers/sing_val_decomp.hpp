// The result of a singular value decomposition A = U diag(w) V': the left
// factor U, the singular values w and the right factor V. The holder and its
// getters share the factors' storage rather than copying it, so handing the
// decomposition around costs a few holder counts.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

class sing_val_decomp {
 public:
  // No factors: all three unallocated.
  sing_val_decomp() {}
  // Holds the three factors, sharing their storage.
  sing_val_decomp(const dmatrix& u, const dvector& w_values, const dmatrix& v_factor)
      : a(u), w(w_values), v(v_factor) {}

  dmatrix get_u() const { return a; }
  dvector get_w() const { return w; }
  dmatrix get_v() const { return v; }

 private:
  dmatrix a;
  dvector w;
  dmatrix v;
};
