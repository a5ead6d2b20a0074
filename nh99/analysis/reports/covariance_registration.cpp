// The registration of the host's report matrix.
#include "analysis/reports/covariance_registration.hpp"

#include "caller_bound/caller_bound_data.hpp"

// Keeps one pointer to a caller's matrix; each registration replaces the last, and the matrix must
// outlive its use.
dmatrix* GAUSS_varcovariance_matrix = nullptr;

void set_covariance_matrix(const dmatrix& m) {
  GAUSS_varcovariance_matrix = const_cast<dmatrix*>(&m);
}

void set_covariance_matrix(const dll_data_matrix& m) {
  // Without the cast this call would pick this same overload and never return.
  set_covariance_matrix(static_cast<const dmatrix&>(m));
}

void set_gauss_covariance_matrix(const dmatrix& m) { set_covariance_matrix(m); }

void set_gauss_covariance_matrix(const dll_data_matrix& m) {
  set_covariance_matrix(static_cast<const dmatrix&>(m));
}
