// The seeded fills of constant vectors, matrices and 3-dimensional arrays.
// The forms without _ni reset the shared generator when they end; the _ni
// forms leave it running.
#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "special/seeded_fill_traversal.hpp"

using namespace seeded_fill;

// Each fill pairs a deviate with a walk over the container. The walk takes the seed by value, so s
// comes back unchanged although it is passed by reference. The forms without _ni wrap their _ni
// twin in resetting(), which resets the generator once, after the whole container is filled.
void dvector::fill_randu_ni(long& s) { vector(*this, s, uniform{}); }
void dvector::fill_randn_ni(long& s) { vector(*this, s, normal{}); }
void dvector::fill_randbi_ni(long& s, double p) {
  // If ad_fatal returns, an illegal p leaves the elements as they were.
  if (success_proportion_valid(p)) vector(*this, s, bernoulli{p});
}

void dvector::fill_randu(long& s) { resetting([&] { fill_randu_ni(s); }); }
void dvector::fill_randn(long& s) { resetting([&] { fill_randn_ni(s); }); }
void dvector::fill_randbi(long& s, double p) { resetting([&] { fill_randbi_ni(s, p); }); }

void dmatrix::fill_randu_ni(long& s) { matrix(*this, s, uniform{}); }
void dmatrix::fill_randn_ni(long& s) { matrix(*this, s, normal{}); }
// The row draws from s itself, whatever i is; in a whole-matrix fill the third row would start
// from s + 4.
void dmatrix::rowfill_randu_ni(const int& i, long& s) { row(*this, i, s, uniform{}); }
void dmatrix::rowfill_randn_ni(const int& i, long& s) { row(*this, i, s, normal{}); }
// One running seed goes down the column; a row without element j is skipped and uses up no draw.
void dmatrix::colfill_randu_ni(const int& j, long& s) { column(*this, j, s, uniform{}); }
void dmatrix::colfill_randn_ni(const int& j, long& s) { column(*this, j, s, normal{}); }

void dmatrix::fill_randu(long& s) { resetting([&] { fill_randu_ni(s); }); }
void dmatrix::fill_randn(long& s) { resetting([&] { fill_randn_ni(s); }); }
void dmatrix::rowfill_randu(const int& i, long& s) { resetting([&] { rowfill_randu_ni(i, s); }); }
void dmatrix::rowfill_randn(const int& i, long& s) { resetting([&] { rowfill_randn_ni(i, s); }); }
void dmatrix::colfill_randu(const int& j, long& s) { resetting([&] { colfill_randu_ni(j, s); }); }
void dmatrix::colfill_randn(const int& j, long& s) { resetting([&] { colfill_randn_ni(j, s); }); }

// Slice 1, row 2, both counted from 0, starts from s + 6.
void d3_array::fill_randu_ni(long& s) { array3(*this, s, uniform{}); }
void d3_array::fill_randn_ni(long& s) { array3(*this, s, normal{}); }

void d3_array::fill_randu(long& s) { resetting([&] { fill_randu_ni(s); }); }
void d3_array::fill_randn(long& s) { resetting([&] { fill_randn_ni(s); }); }
