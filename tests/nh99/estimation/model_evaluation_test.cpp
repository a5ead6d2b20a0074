// The evaluation step on the two-number model with both numbers active (y
// through its bound transform): the swept form's value equals the recorded
// form's with recording off to the bit, holds the caller's terms, and its
// gradient agrees with central differences of that value, with and without
// terms before the objective; the value-only form leaves nothing on the
// gradient stack and the recording switch as it found it; the gradient of
// another quantity is that quantity's alone.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "estimation_fixture.hpp"

namespace {

using estimation_test::EstimationTest;
using estimation_test::two_phase_model;

class ModelEvaluation : public EstimationTest {
 protected:
  void SetUp() override {
    EstimationTest::SetUp();
    initial_params::current_phase = 2;
  }
};

independent_variables point(double x, double u) {
  independent_variables p(1, 2);
  p(1) = x;
  p(2) = u;
  return p;
}

// Central differences of a value at p, one coordinate at a time.
dvector central_differences(const std::function<double(const dvector&)>& value,
                            const independent_variables& p) {
  const double h = 1e-6;
  dvector d(1, 2);
  for (int i = 1; i <= 2; ++i) {
    dvector up(1, 2), down(1, 2);
    up = p;
    down = p;
    up(i) += h;
    down(i) -= h;
    d(i) = (value(up) - value(down)) / (2 * h);
  }
  return d;
}

struct terms_case {
  std::string name;
  // Adds the caller's terms to v, reading the model's variables.
  std::function<void(two_phase_model&, dvariable&)> add;
  // The same terms in doubles, from the values the model holds.
  std::function<double(two_phase_model&)> in_doubles;
};

TEST_F(ModelEvaluation, SweptGradientAgreesWithTheValueAloneWithAndWithoutTerms) {
  const std::vector<terms_case> cases = {
      {"no terms", nullptr, [](two_phase_model&) { return 0.0; }},
      {"linear term", [](two_phase_model& m, dvariable& v) { v += 3.0 * m.x; },
       [](two_phase_model& m) { return 3.0 * value(m.x); }},
      {"profile-like penalty",
       [](two_phase_model& m, dvariable& v) {
         dvariable gap = 0.25 - m.x * m.y;
         v += 120.0 * (gap * gap);
       },
       [](two_phase_model& m) {
         const double gap = 0.25 - value(m.x) * value(m.y);
         return 120.0 * gap * gap;
       }}};
  two_phase_model m;
  for (const terms_case& c : cases) {
    SCOPED_TRACE(c.name);
    terms_before_objective terms;
    if (c.add) terms = [&m, &c](dvariable& v) { c.add(m, v); };
    // The value alone of the same sum, from the recorded form with recording off.
    auto value_at = [&](const dvector& x) {
      gradient_structure::set_NO_DERIVATIVES();
      independent_variables ix(1, 2);
      ix = x;
      return value(recorded_objective(m, ix, model_entry::userfunction, terms));
    };
    const independent_variables p = point(0.8, 0.3);
    gradient_structure::set_YES_DERIVATIVES();
    dvector g(1, 2);
    const double f = objective_and_gradient(m, p, g, model_entry::userfunction, terms);
    EXPECT_EQ(f, value_at(p));
    // The terms are in the value: it is the step's value alone plus them.
    const double terms_value = c.in_doubles(m);
    EXPECT_NEAR(f, objective_value(m, p) + terms_value, 1e-12);
    const dvector d = central_differences(value_at, p);
    EXPECT_NEAR(g(1), d(1), 1e-6 * (1.0 + std::fabs(d(1))));
    EXPECT_NEAR(g(2), d(2), 1e-6 * (1.0 + std::fabs(d(2))));
  }
}

TEST_F(ModelEvaluation, ValueAloneRecordsNothingAndLeavesRecordingAsItFoundIt) {
  two_phase_model m;
  for (const int recording_off : {0, 1}) {
    SCOPED_TRACE(recording_off);
    gradient_structure::no_derivatives = recording_off;
    grad_stack_entry* const top = gradient_structure::GRAD_STACK1->ptr;
    objective_value(m, point(0.8, 0.3));
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, top);
    EXPECT_EQ(gradient_structure::no_derivatives, recording_off);
    EXPECT_EQ(m.evaluations, recording_off + 1);
  }
}

TEST_F(ModelEvaluation, QuantityGradientIsTheGradientOfTheQuantityAlone) {
  two_phase_model m;
  // x y at a point, read from the model after the value-only step there.
  auto product_at = [&m](const dvector& x) {
    objective_value(m, x);
    return value(m.x) * value(m.y);
  };
  const independent_variables p = point(0.8, 0.3);
  gradient_structure::set_YES_DERIVATIVES();
  dvector g(1, 2);
  quantity_gradient(m, p, [&m](dvariable& v) { v = m.x * m.y; }, g);
  const dvector d = central_differences(product_at, p);
  EXPECT_NEAR(g(1), d(1), 1e-6);
  EXPECT_NEAR(g(2), d(2), 1e-6);
}

}  // namespace
