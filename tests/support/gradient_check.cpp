// Recorded gradients against central differences and formulas.
#include "gradient_check.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Runs f at x with recording switched as asked and returns its value.
double evaluate(const recorded_function& f, const dvector& x, bool record) {
  const int saved = gradient_structure::no_derivatives;
  gradient_structure::no_derivatives = record ? 0 : 1;
  independent_variables start(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) start(i) = x(i);
  dvar_vector v(start);
  dvariable y = f(v);
  const double result = value(y);
  gradient_structure::no_derivatives = saved;
  return result;
}

}  // namespace

double unrecorded_value(const recorded_function& f, const dvector& x) {
  double y = evaluate(f, x, false);
  reset_gradient_stack();
  return y;
}

dvector recorded_gradient(const recorded_function& f, const dvector& x) {
  dvector g(x.indexmin(), x.indexmax());
  {
    independent_variables start(x.indexmin(), x.indexmax());
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) start(i) = x(i);
    dvar_vector v(start);
    dvariable y = f(v);
    gradcalc(x.size(), g);
  }
  return g;
}

dvector central_differences(const recorded_function& f, const dvector& x, double h) {
  dvector g(x.indexmin(), x.indexmax());
  dvector shifted(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    shifted = x;
    const double step = h * std::fmax(1.0, std::fabs(x(i)));
    shifted(i) = x(i) + step;
    const double up = unrecorded_value(f, shifted);
    shifted(i) = x(i) - step;
    const double down = unrecorded_value(f, shifted);
    g(i) = (up - down) / (2 * step);
  }
  return g;
}

void expect_gradient_agrees(const std::string& name, const recorded_function& f, const dvector& x,
                            const std::vector<double>& expected, double tol) {
  const dvector g = recorded_gradient(f, x);
  const dvector fd = central_differences(f, x);
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    const double scale = std::fmax(1.0, std::fabs(fd(i)));
    EXPECT_NEAR(g(i), fd(i), 1e-6 * scale) << name << ": element " << i << " vs differences";
    if (!expected.empty()) {
      const double e = expected[i - x.indexmin()];
      EXPECT_NEAR(g(i), e, tol * std::fmax(1.0, std::fabs(e))) << name << ": element " << i;
    }
  }
}

dvector make_point(int lb, const std::vector<double>& values) {
  dvector x(lb, lb + static_cast<int>(values.size()) - 1);
  for (size_t k = 0; k < values.size(); ++k) x(lb + static_cast<int>(k)) = values[k];
  return x;
}
