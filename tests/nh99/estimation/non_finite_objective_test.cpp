// The estimation drivers on a model whose objective cannot be evaluated past
// a wall: each of the three minimisers treats a trial point there as a failed
// trial and never keeps it; the quasi-Newton and simplex searches back off
// and still find the minimum inside, while the L-BFGS line search, whose
// interpolation sends the step back to its base point, ends there. A start
// point past the wall ends the run with a message naming the point, the
// phase and the evaluation.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "estimation_fixture.hpp"
#include "fatal_expect.hpp"

namespace {

using estimation_test::EstimationTest;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// 2 (x - 0.3)^2 + 4, least at x = 0.3, and the value `beyond` past the wall
// at x = 0.35. From x = 0 the first trial of each minimiser lies past it
// (the quasi-Newton and L-BFGS steps have length 1.2 and 1).
class walled_model : public function_minimizer {
 public:
  param_init_number x;
  objective_function_value f;
  double beyond;
  int past_wall = 0;  // evaluations past the wall

  explicit walled_model(double beyond_value) : function_minimizer(0), beyond(beyond_value) {
    x.allocate(1, "x");
    f.allocate("f");
  }
  void userfunction() override {
    if (value(x) > 0.35) {
      ++past_wall;
      f = beyond;
      return;
    }
    f = 2.0 * square(x - 0.3) + 4.0;
  }
};

// One minimiser as the phase loop runs it from x, the model's current
// values; returns the point it leaves.
struct minimiser_case {
  const char* name;
  std::function<double(walled_model&, independent_variables& x)> run;
  bool finds_minimum;  // else it ends at a point before the wall
};

const minimiser_case minimisers[] = {
    {"quasi-Newton",
     [](walled_model& m, independent_variables& x) {
       dvector g(1, 1);
       double f = 0.0;
       m.quasi_newton_block(1, 0, x, g, f);
       return x(1);
     },
     true},
    {"L-BFGS",
     [](walled_model& m, independent_variables& x) {
       m.limited_memory_quasi_newton(x, 5);
       return x(1);
     },
     false},
    {"simplex",
     [](walled_model& m, independent_variables& x) {
       gradient_structure::set_NO_DERIVATIVES();
       dmatrix p(1, 2, 1, 1);
       dvector y(1, 2);
       m.set_initial_simplex(p, y, 1, x, 1e-4);
       m.adamoeba(p, y, 1, 1e-16, 0);
       return p(1, 1);
     },
     true},
};

double run_from_current_values(const minimiser_case& c, walled_model& m) {
  independent_variables x(1, 1);
  initial_params::xinit(x);
  return c.run(m, x);
}

class NonFiniteObjective : public EstimationTest {
 protected:
  void SetUp() override {
    EstimationTest::SetUp();
    initial_params::current_phase = 1;
  }
};

TEST_F(NonFiniteObjective, TrialsPastTheWallAreNeverKept) {
  for (const minimiser_case& c : minimisers) {
    for (double beyond : {nan_value, inf_value, -inf_value}) {
      const std::string what = std::string(c.name) + " with " + std::to_string(beyond);
      empty_registry();
      walled_model m(beyond);
      m.iprint = 0;
      m.dfn = 0.0;
      m.x = 0.0;
      const double x = run_from_current_values(c, m);
      EXPECT_GT(m.past_wall, 0) << what;
      if (c.finds_minimum) {
        EXPECT_NEAR(x, 0.3, 1e-4) << what;
      } else {
        EXPECT_GE(x, 0.0) << what;
        EXPECT_LE(x, 0.3) << what;
      }
      EXPECT_TRUE(std::isfinite(objective_function_value::gmax)) << what;
    }
  }
}

TEST_F(NonFiniteObjective, StartPastTheWallEndsTheRun) {
  for (const minimiser_case& c : minimisers) {
    empty_registry();
    walled_model m(nan_value);
    m.x = 0.5;
    EXPECT_FATAL(run_from_current_values(c, m), 1,
                 "Error -- the objective function value is nan at the start point in phase 1 "
                 "(function evaluation 1)\n")
        << c.name;
  }
}

}  // namespace
