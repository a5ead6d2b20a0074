// The seeded fills of variable vectors, matrices and 3-dimensional arrays:
// the constant fills' walks, each element set by the recorded assignment from
// a double, so the filled elements are constants for the derivative. The
// vector and matrix forms without _ni run in a level of the return-value ring
// of their own; the 3-dimensional ones and the _ni forms do not.
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "engine/return_arrays.hpp"
#include "special/seeded_fill_traversal.hpp"

using namespace seeded_fill;

namespace {
template <class Fill>
void resetting_in_own_level(Fill fill) {
  RETURN_ARRAYS_INCREMENT();
  resetting(fill);
  RETURN_ARRAYS_DECREMENT();
}
}  // namespace

void dvar_vector::fill_randu_ni(long& s) { vector(*this, s, uniform{}); }
void dvar_vector::fill_randn_ni(long& s) { vector(*this, s, normal{}); }
void dvar_vector::fill_randbi_ni(long& s, double p) {
  if (success_proportion_valid(p)) vector(*this, s, bernoulli{p});
}

void dvar_vector::fill_randu(long& s) { resetting_in_own_level([&] { fill_randu_ni(s); }); }
void dvar_vector::fill_randn(long& s) { resetting_in_own_level([&] { fill_randn_ni(s); }); }
void dvar_vector::fill_randbi(long& s, double p) { resetting_in_own_level([&] { fill_randbi_ni(s, p); }); }

void dvar_matrix::fill_randu_ni(long& s) { matrix(*this, s, uniform{}); }
void dvar_matrix::fill_randn_ni(long& s) { matrix(*this, s, normal{}); }
void dvar_matrix::rowfill_randu_ni(const int& i, long& s) { row(*this, i, s, uniform{}); }
void dvar_matrix::rowfill_randn_ni(const int& i, long& s) { row(*this, i, s, normal{}); }
void dvar_matrix::colfill_randu_ni(const int& j, long& s) { column(*this, j, s, uniform{}); }
void dvar_matrix::colfill_randn_ni(const int& j, long& s) { column(*this, j, s, normal{}); }

void dvar_matrix::fill_randu(long& s) { resetting_in_own_level([&] { fill_randu_ni(s); }); }
void dvar_matrix::fill_randn(long& s) { resetting_in_own_level([&] { fill_randn_ni(s); }); }
void dvar_matrix::rowfill_randu(const int& i, long& s) { resetting_in_own_level([&] { rowfill_randu_ni(i, s); }); }
void dvar_matrix::rowfill_randn(const int& i, long& s) { resetting_in_own_level([&] { rowfill_randn_ni(i, s); }); }
void dvar_matrix::colfill_randu(const int& j, long& s) { resetting_in_own_level([&] { colfill_randu_ni(j, s); }); }
void dvar_matrix::colfill_randn(const int& j, long& s) { resetting_in_own_level([&] { colfill_randn_ni(j, s); }); }

void dvar3_array::fill_randu_ni(long& s) { array3(*this, s, uniform{}); }
void dvar3_array::fill_randn_ni(long& s) { array3(*this, s, normal{}); }

void dvar3_array::fill_randu(long& s) { resetting([&] { fill_randu_ni(s); }); }
void dvar3_array::fill_randn(long& s) { resetting([&] { fill_randn_ni(s); }); }
