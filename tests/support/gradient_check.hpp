// The one gradient check of the test suites: records a function of variables,
// takes its gradient from the reverse sweep and compares it with central
// finite differences of the same function evaluated with recording off, and
// with a formula where one is given. Functions whose value is a vector or a
// matrix are checked through a fixed random linear functional of the value
// and, given their Jacobian, component by component. An engine must exist.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <fvar.hpp>

using recorded_function = std::function<dvariable(const dvar_vector&)>;
using recorded_vector_function = std::function<dvar_vector(const dvar_vector&)>;
using recorded_matrix_function = std::function<dvar_matrix(const dvar_vector&)>;
// Row k: the gradient of component k of a vector or matrix value (a matrix's
// components taken row by row).
using jacobian_rows = std::vector<std::vector<double>>;

// The gradient of f at x from the reverse sweep (x's index range is kept).
dvector recorded_gradient(const recorded_function& f, const dvector& x);
// Central differences of f at x with step h, evaluated with recording off.
dvector central_differences(const recorded_function& f, const dvector& x, double h = 1e-5);
// f's value at x, evaluated with recording off.
double unrecorded_value(const recorded_function& f, const dvector& x);

// Central differences are trusted to this relative accuracy and no further.
constexpr double difference_accuracy = 1e-6;

// Expects the recorded gradient to agree with central differences and, when
// expected is non-empty, with the formula's values. tol is the relative
// tolerance of both comparisons; the one with differences is never held
// tighter than difference_accuracy.
void expect_gradient_agrees(const std::string& name, const recorded_function& f, const dvector& x,
                            const std::vector<double>& expected = {}, double tol = 1e-6);

// The same for a vector or matrix value z: the gradient of sum_k w_k z_k,
// with fixed random weights w_k of either sign and magnitude between 0.5 and
// 1.5, against central differences of that sum; when jacobian is non-empty,
// the recorded gradient of every component against its row.
void expect_gradient_agrees(const std::string& name, const recorded_vector_function& f, const dvector& x,
                            const jacobian_rows& jacobian = {}, double tol = 1e-6);
void expect_gradient_agrees(const std::string& name, const recorded_matrix_function& f, const dvector& x,
                            const jacobian_rows& jacobian = {}, double tol = 1e-6);

// A dvector over lb..lb+n-1 holding values.
dvector make_point(int lb, const std::vector<double>& values);
