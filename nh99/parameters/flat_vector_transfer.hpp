// Moving values between the flat vector of independent variables and the
// model's parameter storage. set_value copies the next entries of the flat
// vector into a scalar, vector, matrix or 3-dimensional array, through a scale
// and a bound transform where the object has them, as recorded assignments so
// the objective's gradient reaches the flat vector; set_value_inv writes the
// values back into a constant flat vector through the inverse transforms,
// recording nothing. The running index ii is declared const, as throughout the
// registry's interface, but every form advances it by one per entry it uses.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "variables/prevariable.hpp"

// ---- Flat vector into model storage ----
// Each entry taken is y = x(ii), then ii + 1. Bounded forms use the penalised
// variable boundp, which subtracts its (non-negative) penalty term from pen
// by recorded operations; scaled forms divide y by s first. Element order is
// slice, row, element, each ascending; unallocated targets take nothing.

// t := y; while initial_params::straight_through_flag is set the bounded form
// passes the derivative of the identity and gives t the bounded value.
void set_value(const prevariable& t, const dvar_vector& x, const int& ii);
void set_value(const prevariable& t, const dvar_vector& x, const int& ii, double s);
void set_value(const prevariable& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen);
void set_value(const prevariable& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s);

void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii);
void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double s);
void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen);
void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s);
// Elements whose flag is 0 take the constant fixed and no entry.
void set_value(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s, const ivector& flags, double fixed);
// The first n elements only. A vector with fewer than n elements ends the run
// with a message (status 1) rather than writing past its last element.
void set_value_partial(const dvar_vector& t, const dvar_vector& x, const int& ii, int n);
void set_value_partial(const dvar_vector& t, const dvar_vector& x, const int& ii, int n, double fmin,
                       double fmax, const dvariable& pen);

void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii);
void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii, double s);
void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen);
void set_value(const dvar_matrix& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen, double s);
// The first n elements of every row.
void set_value_partial(const dvar_matrix& t, const dvar_vector& x, const int& ii, int n);

void set_value(dvar3_array& t, const dvar_vector& x, const int& ii);
void set_value(dvar3_array& t, const dvar_vector& x, const int& ii, double fmin, double fmax,
               const dvariable& pen);

// ---- Scaled sine transforms with their own penalty weight ----
// u = y/s, t = (sin(u pi/2) + 1)/2, result fmin + (fmax - fmin) t, and pen
// decreases by (1e-5/(fmax - fmin)) (ln(t + 1e-40) + ln(1 - t + 1e-40) + ln 4).
// These have no logistic branch. The parameter objects do not use them: their
// scaled forms are boundp(y, fmin, fmax, pen, s) on a prevariable, the
// penalised map applied to y/s. A dvariable argument selects the form below.
double boundp(double y, double fmin, double fmax, const double& pen, const double& s);
dvariable boundp(dvariable y, double fmin, double fmax, const prevariable& pen, const double& s);

// x limited softly from above by M: x itself up to M; above it
// M + (x - M)/(1 + x - M), which joins x at M with slope 1 and stays below
// M + 1, and pen grows by (x - M)^2.
dvariable mf_upper_bound(const prevariable& x, double M, prevariable& pen);

// ---- Model storage into the flat vector ----
// Each value v is put as y(ii) := v, then ii + 1; nothing is recorded.
// Bounded forms put boundpin(v, fmin, fmax), which pulls a value outside the
// bounds just inside first; scaled forms multiply what they put by s.

void set_value_inv(const prevariable& x, const dvector& y, const int& ii);
void set_value_inv(const prevariable& x, const dvector& y, const int& ii, double s);
void set_value_inv(const prevariable& x, const dvector& y, const int& ii, double fmin, double fmax);
void set_value_inv(const prevariable& x, const dvector& y, const int& ii, double fmin, double fmax, double s);
void set_value_inv(const dvariable& x, const dvector& y, const int& ii, double fmin, double fmax);
void set_value_inv(double x, const dvector& y, const int& ii);
void set_value_inv(double x, const dvector& y, const int& ii, double fmin, double fmax);

void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii);
void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double s);
void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double fmin, double fmax);
void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double fmin, double fmax, double s);
// Elements whose flag is 0 are skipped and take no place in y.
void set_value_inv(const dvar_vector& x, const dvector& y, const int& ii, double fmin, double fmax, double s,
                   const ivector& flags);
void set_value_inv(const dvector& x, const dvector& y, const int& ii);
void set_value_inv(const dvector& x, const dvector& y, const int& ii, double s);
void set_value_inv(const dvector& x, const dvector& y, const int& ii, double fmin, double fmax);
// The first n elements only; a vector with fewer ends the run (status 1).
void set_value_inv_partial(const dvar_vector& x, const dvector& y, const int& ii, int n);
void set_value_inv_partial(const dvector& x, const dvector& y, const int& ii, int n);
void set_value_inv_partial(const dvar_vector& x, const dvector& y, const int& ii, int n, double fmin,
                           double fmax);
void set_value_inv_partial(const dvector& x, const dvector& y, const int& ii, int n, double fmin,
                           double fmax);

void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii);
void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii, double s);
void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii, double fmin, double fmax);
void set_value_inv(const dvar_matrix& x, const dvector& y, const int& ii, double fmin, double fmax, double s);
void set_value_inv_partial(const dvar_matrix& x, const dvector& y, const int& ii, int n);
void set_value_inv(const dmatrix& x, const dvector& y, const int& ii);
void set_value_inv(const dmatrix& x, const dvector& y, const int& ii, double fmin, double fmax);

void set_value_inv(const dvar3_array& x, const dvector& y, const int& ii);
void set_value_inv(const dvar3_array& x, const dvector& y, const int& ii, double fmin, double fmax);
void set_value_inv(const d3_array& x, const dvector& y, const int& ii);
void set_value_inv(const d3_array& x, const dvector& y, const int& ii, double fmin, double fmax);
