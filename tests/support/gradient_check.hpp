// The one gradient check of the test suites: records a function of variables,
// takes its gradient from the reverse sweep and compares it with central
// finite differences of the same function evaluated with recording off, and
// with a formula where one is given. An engine must exist.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <fvar.hpp>

using recorded_function = std::function<dvariable(const dvar_vector&)>;

// The gradient of f at x from the reverse sweep (x's index range is kept).
dvector recorded_gradient(const recorded_function& f, const dvector& x);
// Central differences of f at x with step h, evaluated with recording off.
dvector central_differences(const recorded_function& f, const dvector& x, double h = 1e-5);
// f's value at x, evaluated with recording off.
double unrecorded_value(const recorded_function& f, const dvector& x);

// Expects the recorded gradient to agree with central differences (relative
// tolerance tol) and, when expected is non-empty, with the formula's values.
void expect_gradient_agrees(const std::string& name, const recorded_function& f, const dvector& x,
                            const std::vector<double>& expected = {}, double tol = 1e-6);

// A dvector over lb..lb+n-1 holding values.
dvector make_point(int lb, const std::vector<double>& values);
