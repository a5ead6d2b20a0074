// The robust-regression likelihood: its value against the mixture formula
// evaluated in plain doubles, its recorded gradient against central
// differences and the analytic derivative, and the differences between the
// variable-scale form (tail factor 9) and the constant-scale form (factor 1).
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

constexpr double tail = 0.018806327394106145;

struct formula_result {
  double f;
  std::vector<double> dpred;  // df/dpred_i
  double da;                  // df/da
};

// f and its derivatives in doubles: with q_i = r_i^2, u = a^2 (mean(q) + 1e-80),
// E_i = 0.95 exp(-q_i/(2u)), z_i = q_i/(K u), C_i = tail/(1 + z_i^2):
//   f = -sum log(E_i + C_i) + n/2 log u
//   df/dq_i (u fixed) = -(E_i (-1/(2u)) - 2 C_i z_i/((1 + z_i^2) K u)) / (E_i + C_i)
//   df/du           = -sum (E_i q_i/(2u^2) + 2 C_i z_i^2/((1 + z_i^2) u)) / (E_i + C_i) + n/(2u)
//   du/dq_i = a^2/n, du/da = 2 a (mean(q) + 1e-80), dq_i/dpred_i = -2 r_i
formula_result robust_formula(const std::vector<double>& obs, const std::vector<double>& pred,
                              double a, double K) {
  const size_t n = obs.size();
  std::vector<double> r(n), q(n);
  double mean_q = 0;
  for (size_t i = 0; i < n; ++i) {
    r[i] = obs[i] - pred[i];
    q[i] = r[i] * r[i];
    mean_q += q[i];
  }
  mean_q /= static_cast<double>(n);
  const double v = mean_q + 1e-80, A = a * a, u = A * v;
  formula_result out{0.5 * static_cast<double>(n) * std::log(u), std::vector<double>(n), 0.0};
  std::vector<double> dq(n);
  double du = 0.5 * static_cast<double>(n) / u;
  for (size_t i = 0; i < n; ++i) {
    const double E = 0.95 * std::exp(-q[i] / (2 * u));
    const double z = q[i] / (K * u);
    const double C = tail / (1 + z * z);
    const double s = E + C;
    out.f -= std::log(s);
    dq[i] = -(-E / (2 * u) - 2 * C * z / ((1 + z * z) * K * u)) / s;
    du -= (E * q[i] / (2 * u * u) + 2 * C * z * z / ((1 + z * z) * u)) / s;
  }
  for (size_t i = 0; i < n; ++i) out.dpred[i] = (dq[i] + du * A / static_cast<double>(n)) * (-2 * r[i]);
  out.da = du * 2 * a * v;
  return out;
}

dvector to_dvector(int lb, const std::vector<double>& values) { return make_point(lb, values); }

const std::vector<double> observed = {10.2, 13.9, 17.5, 19.0, 22.4, 23.1};
const std::vector<double> predicted = {10.0, 14.6, 17.1, 20.3, 22.0, 21.7};

// The variable form as a function of (pred_1..pred_n, a), for the gradient check.
recorded_function variable_form(int lb) {
  return [lb](const dvar_vector& x) {
    const int n = static_cast<int>(observed.size());
    dvar_vector pred(lb, lb + n - 1);
    for (int i = 0; i < n; ++i) pred(lb + i) = x(x.indexmin() + i);
    dvariable a = x(x.indexmin() + n);
    return robust_regression(to_dvector(lb, observed), pred, a);
  };
}

// The constant form as a function of the predictions alone.
recorded_function constant_form(int lb, double a) {
  return [lb, a](const dvar_vector& pred) {
    return robust_regression(to_dvector(lb, observed), pred, a);
  };
}

}  // namespace

TEST(RobustRegression, ValueIsTheMixtureFormulaWithTailFactorNineForAVariableScale) {
  gradient_structure engine;
  for (double a : {0.3, 0.8, 2.5}) {
    std::vector<double> point = predicted;
    point.push_back(a);
    const double f = unrecorded_value(variable_form(1), make_point(1, point));
    const double expected = robust_formula(observed, predicted, a, 9.0).f;
    EXPECT_NEAR(f, expected, 1e-13 * std::fabs(expected)) << a;
  }
}

TEST(RobustRegression, ValueIsTheMixtureFormulaWithTailFactorOneForAConstantScale) {
  gradient_structure engine;
  for (double a : {0.3, 0.8, 2.5}) {
    const double f = unrecorded_value(constant_form(1, a), make_point(1, predicted));
    const double expected = robust_formula(observed, predicted, a, 1.0).f;
    EXPECT_NEAR(f, expected, 1e-13 * std::fabs(expected)) << a;
    std::vector<double> point = predicted;
    point.push_back(a);
    EXPECT_GT(std::fabs(f - unrecorded_value(variable_form(1), make_point(1, point))), 1e-3) << a;
  }
}

TEST(RobustRegression, AllResidualsZeroGiveTheClosedForm) {
  gradient_structure engine;
  const int n = static_cast<int>(observed.size());
  const double a = 1.7;
  const double expected =
      -n * std::log(0.968806327394106145) + 0.5 * n * std::log(a * a * 1e-80);
  std::vector<double> point = observed;
  point.push_back(a);
  EXPECT_NEAR(unrecorded_value(variable_form(1), make_point(1, point)), expected,
              1e-13 * std::fabs(expected));
  EXPECT_NEAR(unrecorded_value(constant_form(1, a), make_point(1, observed)), expected,
              1e-13 * std::fabs(expected));
}

TEST(RobustRegression, SignOfTheScaleDoesNotMatter) {
  gradient_structure engine;
  std::vector<double> plus = predicted, minus = predicted;
  plus.push_back(0.9);
  minus.push_back(-0.9);
  EXPECT_EQ(unrecorded_value(variable_form(1), make_point(1, plus)),
            unrecorded_value(variable_form(1), make_point(1, minus)));
  EXPECT_EQ(unrecorded_value(constant_form(1, 0.9), make_point(1, predicted)),
            unrecorded_value(constant_form(1, -0.9), make_point(1, predicted)));
}

TEST(RobustRegression, VariableFormGradientIsTheFormulasInPredictionsAndScale) {
  gradient_structure engine;
  for (int lb : {1, 0, -3}) {
    for (double a : {0.4, 1.0, -1.6}) {
      const formula_result d = robust_formula(observed, predicted, a, 9.0);
      std::vector<double> point = predicted, expected = d.dpred;
      point.push_back(a);
      expected.push_back(d.da);
      expect_gradient_agrees("robust_regression(variable a)", variable_form(lb),
                             make_point(1, point), expected, 1e-10);
    }
  }
}

TEST(RobustRegression, ConstantFormGradientIsTheFormulasInThePredictions) {
  gradient_structure engine;
  for (int lb : {1, 5}) {
    for (double a : {0.4, 1.3}) {
      expect_gradient_agrees("robust_regression(double a)", constant_form(lb, a),
                             make_point(lb, predicted), robust_formula(observed, predicted, a, 1.0).dpred,
                             1e-10);
    }
  }
}

namespace {

// The functions of the gradient-stack entries recorded while f runs, in order.
template <class F>
std::vector<void (*)()> recorded_functions(F f) {
  grad_stack_entry* const first = gradient_structure::GRAD_STACK1->ptr;
  f();
  std::vector<void (*)()> out;
  for (grad_stack_entry* e = first; e != gradient_structure::GRAD_STACK1->ptr; ++e) out.push_back(e->func);
  return out;
}

// The same operations written one at a time in the documented order: in the
// exponent the negation of q is recorded before the divisor (2 A) v.
dvariable robust_in_documented_order(const dvector& obs, const dvar_vector& pred, const dvariable* a_var,
                                     double a_const) {
  RETURN_ARRAYS_INCREMENT();
  const int n = obs.indexmax() - obs.indexmin() + 1;
  dvariable v;
  dvariable A;
  if (a_var) {
    A = *a_var * *a_var;
  } else {
    A = a_const * a_const;
  }
  dvar_vector r = obs - pred;
  dvar_vector q = a_var ? pow(r, 2) : square(r);
  v = mean(q) + 1e-80;
  dvar_vector t = a_var ? q / ((9.0 * A) * v) : q / (A * v);
  dvar_vector c = tail / (1.0 + pow(t, 2));
  dvar_vector minus_q = -q;
  dvar_vector e = 0.95 * exp(minus_q / ((2.0 * A) * v));
  dvariable f = -sum(log(e + c));
  f += (0.5 * static_cast<double>(n)) * log(A * v);
  RETURN_ARRAYS_DECREMENT();
  return f;
}

}  // namespace

TEST(RobustRegression, RecordsItsOperationsInTheDocumentedOrder) {
  gradient_structure engine;
  const dvector obs = to_dvector(1, observed);
  dvar_vector pred(to_dvector(1, predicted));
  dvariable a = 0.8;
  const auto variable_actual = recorded_functions([&] { robust_regression(obs, pred, a); });
  const auto variable_expected = recorded_functions([&] { robust_in_documented_order(obs, pred, &a, 0.0); });
  EXPECT_FALSE(variable_expected.empty());
  EXPECT_TRUE(variable_actual == variable_expected);
  const auto constant_actual = recorded_functions([&] { robust_regression(obs, pred, 0.8); });
  const auto constant_expected = recorded_functions([&] { robust_in_documented_order(obs, pred, nullptr, 0.8); });
  EXPECT_TRUE(constant_actual == constant_expected);
}

TEST(RobustRegressionDeathTest, UnequalBoundsAreReportedAndTheSubtractionEndsTheRun) {
  gradient_structure engine;
  dvector obs = make_point(1, {1.0, 2.0, 3.0});
  dvar_vector pred(make_point(1, {1.0, 2.0}));
  EXPECT_FATAL(robust_regression(obs, pred, 1.0), 1,
               "Index limits on observed vector are not equal to the Index\n"
               "limits on the predicted vector in robust_reg_likelihood function\n");
}
