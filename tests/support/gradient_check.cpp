// Recorded gradients against central differences and formulas.
#include "gradient_check.hpp"

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

namespace {

// Runs f at x with recording switched as asked and returns its value.
double evaluate(const recorded_function& f, const dvector& x, bool record) {
  // The switch is shared by the whole engine, so the caller's setting is kept here and put back
  // below; recorded_gradient relies on finding it on.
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

// Element k of g against the reference r within tol relative to max(1, |r|).
void expect_element_near(double g, double r, double tol, const std::string& what) {
  // Relative for large references, absolute for small ones: with tol 1e-6, r = 200 allows 2e-4 and
  // r = 0.01 allows 1e-6.
  EXPECT_NEAR(g, r, tol * std::fmax(1.0, std::fabs(r))) << what;
}

// The components of a value, row by row for a matrix.
int component_count(const dvar_vector& z) { return z.size(); }
int component_count(const dvar_matrix& z) {
  int n = 0;
  // An unallocated matrix has no rows to ask for their sizes and counts as zero components.
  if (!z) return n;
  for (int i = z.rowmin(); i <= z.rowmax(); ++i) n += z.elem(i).size();
  return n;
}
// Calls f(k, component) for every component in order.
template <class F>
void for_each_component(const dvar_vector& z, F f) {
  // k starts at 0 whatever the index origin: a vector over 3..5 yields k = 0, 1, 2, matching
  // weights and Jacobian rows.
  for (int i = z.indexmin(); i <= z.indexmax(); ++i) f(i - z.indexmin(), z(i));
}
template <class F>
void for_each_component(const dvar_matrix& z, F f) {
  if (!z) return;
  // k runs on across rows, so rows of unequal length still number their components without gaps.
  int k = 0;
  for (int i = z.rowmin(); i <= z.rowmax(); ++i) {
    for (int j = z.elem(i).indexmin(); j <= z.elem(i).indexmax(); ++j) f(k++, z(i, j));
  }
}

// Weights of either sign, magnitude in [0.5, 1.5), the same on every run.
std::vector<double> fixed_random_weights(int n) {
  // The generator's raw output is fixed by the standard, whereas the library's distributions may
  // differ between implementations.
  std::mt19937 bits(20190307u);
  std::vector<double> w(static_cast<std::size_t>(n > 0 ? n : 0));
  for (double& wk : w) {
    const std::uint32_t r = bits();
    // The low bit gives the sign and the upper 31 bits the magnitude: r = 0x80000001 gives 0.5 +
    // 2^30 / 2^31 = 1.0, and being odd, the weight -1.0.
    const double magnitude = 0.5 + (r >> 1) / 2147483648.0;
    wk = (r & 1u) ? -magnitude : magnitude;
  }
  return w;
}

// The checks of a vector or matrix value through the scalar form.
template <class Value>
void expect_value_gradient_agrees(const std::string& name, const std::function<Value(const dvar_vector&)>& f,
                                  const dvector& x, const jacobian_rows& jacobian, double tol) {
  // The components are counted on a run with recording off.
  int n = 0;
  // Only the side effect on n matters here; the constant returned merely satisfies the scalar
  // form.
  unrecorded_value(
      [&f, &n](const dvar_vector& v) {
        n = component_count(f(v));
        return dvariable(0.0);
      },
      x);
  const std::vector<double> w = fixed_random_weights(n);
  const recorded_function weighted = [&f, &w](const dvar_vector& v) {
    dvariable s = 0.0;
    for_each_component(f(v), [&w, &s](int k, const prevariable& zk) {
      s += w[static_cast<std::size_t>(k)] * zk;
    });
    return s;
  };
  std::vector<double> expected;
  if (!jacobian.empty()) {
    // A failed ASSERT leaves this function at once, which keeps the indexing below within the
    // Jacobian.
    ASSERT_EQ(static_cast<int>(jacobian.size()), n) << name << ": one Jacobian row per component";
    expected.assign(static_cast<std::size_t>(x.size()), 0.0);
    for (int k = 0; k < n; ++k) {
      const std::vector<double>& row = jacobian[static_cast<std::size_t>(k)];
      ASSERT_EQ(static_cast<int>(row.size()), x.size()) << name << ": Jacobian row " << k;
      // Accumulates the Jacobian's transpose times w. For z_i = x_i^2 at (0.7, -1.3) this gives
      // (1.4 w_0, -2.6 w_1).
      for (std::size_t i = 0; i < row.size(); ++i) expected[i] += w[static_cast<std::size_t>(k)] * row[i];
    }
  }
  // An empty expected leaves only the comparison with differences.
  expect_gradient_agrees(name + " (weighted sum)", weighted, x, expected, tol);
  for (int k = 0; k < static_cast<int>(jacobian.size()); ++k) {
    const recorded_function component = [&f, k](const dvar_vector& v) {
      dvariable zk;
      for_each_component(f(v), [k, &zk](int j, const prevariable& z) {
        // The assignment is itself recorded, so the sweep starts from zk and reaches component k
        // alone.
        if (j == k) zk = z;
      });
      return zk;
    };
    const dvector g = recorded_gradient(component, x);
    const std::vector<double>& row = jacobian[static_cast<std::size_t>(k)];
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
      expect_element_near(g(i), row[static_cast<std::size_t>(i - x.indexmin())], tol,
                          name + ": component " + std::to_string(k) + ", element " + std::to_string(i));
    }
  }
}

}  // namespace

double unrecorded_value(const recorded_function& f, const dvector& x) {
  double y = evaluate(f, x, false);
  // Clears what the run left on the stack, so that a later recording starts from an empty one; y
  // is already a plain number.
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
    // The sweep starts from the last recorded operation, so nothing may be recorded between y and
    // this call, and v and y must still be alive.
    gradcalc(x.size(), g);
  }
  return g;
}

dvector central_differences(const recorded_function& f, const dvector& x, double h) {
  dvector g(x.indexmin(), x.indexmax());
  dvector shifted(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    // Undoes the previous element's shift, so only one coordinate is displaced at a time.
    shifted = x;
    // The step grows with the element: h = 1e-5 gives 0.01 at x = 1000 but stays 1e-5 at x = 0.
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
  // A tol of 1e-12 becomes 1e-6 for the differences but still holds for the formula; 1e-4 applies
  // to both.
  const double difference_tol = std::fmax(tol, difference_accuracy);
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    expect_element_near(g(i), fd(i), difference_tol,
                        name + ": element " + std::to_string(i) + " vs differences");
    if (!expected.empty()) {
      // expected counts from 0 and needs an entry for each element of x: over 3..5, element 3
      // reads expected[0].
      expect_element_near(g(i), expected[i - x.indexmin()], tol, name + ": element " + std::to_string(i));
    }
  }
}

void expect_gradient_agrees(const std::string& name, const recorded_vector_function& f, const dvector& x,
                            const jacobian_rows& jacobian, double tol) {
  expect_value_gradient_agrees(name, f, x, jacobian, tol);
}

void expect_gradient_agrees(const std::string& name, const recorded_matrix_function& f, const dvector& x,
                            const jacobian_rows& jacobian, double tol) {
  expect_value_gradient_agrees(name, f, x, jacobian, tol);
}

dvector make_point(int lb, const std::vector<double>& values) {
  // Three values with lb = 3 give the range 3..5; no values give the empty range lb..lb-1.
  dvector x(lb, lb + static_cast<int>(values.size()) - 1);
  for (size_t k = 0; k < values.size(); ++k) x(lb + static_cast<int>(k)) = values[k];
  return x;
}
