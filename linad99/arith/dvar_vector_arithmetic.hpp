// Arithmetic of variable vectors with other vectors, constant vectors, scalar
// variables and doubles. Each operation that returns a new vector is recorded
// as a whole: values computed on doubles, positions (and the values its
// routine needs) saved between two identifier markers, one gradient-stack
// entry naming the routine declared below. The compound assignments are
// members of dvar_vector; concatenation and shape_check close the family.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// ---- Sums and differences (arith/dvar_vector_sum_difference.cpp) ----------
dvar_vector operator+(const dvar_vector& v, const dvar_vector& w);
dvar_vector operator-(const dvar_vector& v, const dvar_vector& w);
dvar_vector operator+(const dvector& c, const dvar_vector& v);
dvar_vector operator+(const dvar_vector& v, const dvector& c);
dvar_vector operator-(const dvector& c, const dvar_vector& v);
dvar_vector operator-(const dvar_vector& v, const dvector& c);
dvar_vector operator+(const prevariable& x, const dvar_vector& v);
dvar_vector operator+(const dvar_vector& v, const prevariable& x);
dvar_vector operator-(const prevariable& x, const dvar_vector& v);
dvar_vector operator-(const dvar_vector& v, const prevariable& x);
dvar_vector operator-(const dvector& c, const prevariable& x);
dvar_vector operator+(double d, const dvar_vector& v);
dvar_vector operator+(const dvar_vector& v, double d);
dvar_vector operator-(double d, const dvar_vector& v);
dvar_vector operator-(const dvar_vector& v, double d);
// The sign flip; a non-const vector takes the member dvar_vector::operator-().
dvar_vector operator-(const dvar_vector& v);

// ---- Products and quotients with scalars (arith/dvar_vector_scalar_products.cpp)
dvar_vector operator*(const dvar_vector& v, const prevariable& x);
dvar_vector operator*(const prevariable& x, const dvar_vector& v);
dvar_vector operator*(const dvar_vector& v, double d);
dvar_vector operator*(double d, const dvar_vector& v);
dvar_vector operator*(const prevariable& x, const dvector& c);
dvar_vector operator*(const dvector& c, const prevariable& x);
dvar_vector operator/(const dvar_vector& v, const prevariable& x);
dvar_vector operator/(const prevariable& x, const dvar_vector& v);
dvar_vector operator/(double d, const dvar_vector& v);
dvar_vector operator/(const dvar_vector& v, double d);

// ---- Dot products with a constant vector (arith/dvar_vector_constant_dot.cpp)
dvariable operator*(const dvector& c, const dvar_vector& v);
dvariable operator*(const dvar_vector& v, const dvector& c);

// ---- Concatenation (arith/dvar_vector_concatenation.cpp) -------------------
// a's elements then b's, as a new vector indexed from 1.
dvar_vector operator&(const dvar_vector& a, const dvar_vector& b);
dvector operator&(const dvector& a, const dvector& b);

// ---- Bound test (arith/dvar_vector_shape_check.cpp) ------------------------
// Returns when a and b have equal bounds; otherwise writes " Vector sizes do
// no match in" followed directly by text and ends the run with status 1.
void shape_check(const dvar_vector& a, const dvar_vector& b, const char* text);
void shape_check(const dvector& a, const dvar_vector& b, const char* text);
void shape_check(const dvar_vector& a, const dvector& b, const char* text);

// ---- Derivative routines, run by the reverse sweep ------------------------
void dvdv_add();
void dvdv_sub();
void cvdv_add();
void dvcv_add();
void cvdv_sub();
void dvcv_sub();
void DF_dble_dv_add();
void DF_dble_dv_diff();
void DF_dv_dble_diff();
void DF_v_xdble_diff();
void DF_cdble_dv_add();
void DF_cdble_dv_diff();
void DF_dv_cdble_diff();
void DF_dv_minus();
void DF_unary_diff();
void DF_dv_dble_prod();
void DF_dv_double_prod();
void DF_ccv_dble_prod();
void DF_dv_dble_div();
void DF_dble_dv_div();
void DF_cdble_dv_div();
void DF_dv_cdble_div();
void cvdv_dot();
void dvcv_dot();
void dv_pluseq();
void dv_minuseq();
void dv_xpluseq();
void dv_xminuseq();
void DF_cdble_dv_diveq();
void DF_vdble_dv_diveq();
