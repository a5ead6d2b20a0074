// The bridge to an outside constrained optimiser. This test program is the
// host: it defines the optimiser's records and the six callbacks, which hand
// each call to the host object of the test. A recording host checks what
// eval_extern__ calls and stores in each mode; a model host evaluates a
// model program's objective through the evaluation step, and a small
// augmented-Lagrangian optimiser standing in for the outside one drives
// eval_extern__ to the known solution of a constrained problem.
#include <gtest/gtest.h>

#include <quillet.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "outside_optimizer/outside_optimizer_bridge.hpp"
#include "../program/program_fixture.hpp"

namespace {

// What a host does for each callback; X is the evaluation record.
class host {
 public:
  virtual ~host() = default;
  virtual double objective(const double* x) = 0;
  virtual void objective_gradient(const double* x, double* g) = 0;
  // Constraint k (1..nh equalities, then inequalities) and its gradient.
  virtual double constraint(int k, const double* x) = 0;
  virtual void constraint_gradient(int k, const double* x, double* g) = 0;
  std::vector<std::string> calls;
};

host* current_host = nullptr;

// The optimiser's records, as the outside optimiser would keep them.
outside_problem_sizes sizes;
std::vector<int> markers;
outside_function_markers marker_record;
std::vector<double> point, values, gradients;
outside_evaluation_record evaluation;
outside_gradient_options options;
outside_evaluation_status status;

// Sizes the records for n variables, nh equalities and ng inequalities,
// with one marker per function (objective first).
void set_problem(int n, int nh, int ng, const std::vector<int>& marks, int analytic) {
  sizes = {n, nh, ng, nh + ng};
  markers.assign(3 * (1 + nh + ng), 0);
  for (std::size_t k = 0; k < marks.size(); ++k) markers[3 * k] = marks[k];
  marker_record.marker = markers.data();
  nx = n + 1;
  point.assign(n, 0.0);
  values.assign(1 + nh + ng, -99.0);
  gradients.assign((1 + nh + ng) * nx, -99.0);
  evaluation = {point.data(), values.data(), gradients.data()};
  options.analytic_constraint_gradients = analytic;
  status.values_stored = 0;
}

}  // namespace

extern "C" {

outside_problem_sizes* gggg05_1 = &sizes;
outside_function_markers* gggg00_1 = &marker_record;
outside_evaluation_record* gggg18_1 = &evaluation;
outside_gradient_options* gggg01_1 = &options;
outside_evaluation_status* gggg19_1 = &status;
int nx = 0;

void ef_(outside_evaluation_record* X, double* f0) {
  current_host->calls.push_back("ef_");
  *f0 = current_host->objective(X->x);
}

void ef_and_gradf(outside_evaluation_record* X, double* f0, double* work) {
  current_host->calls.push_back("ef_and_gradf");
  *f0 = current_host->objective(X->x);
  current_host->objective_gradient(X->x, work);
}

void ehg(outside_evaluation_record* X, dvector& h, dvector& g) {
  current_host->calls.push_back("ehg");
  for (int k = 1; k <= gggg05_1->nh; ++k) h(k) = current_host->constraint(k, X->x);
  for (int k = 1; k <= gggg05_1->ng; ++k) g(k) = current_host->constraint(gggg05_1->nh + k, X->x);
}

void ehg_and_jacobian_hg(outside_evaluation_record* X, dvector& h, dvector& g, dmatrix& J) {
  current_host->calls.push_back("ehg_and_jacobian_hg");
  const int n = gggg05_1->n, nh = gggg05_1->nh, ng = gggg05_1->ng;
  for (int k = 1; k <= nh; ++k) h(k) = current_host->constraint(k, X->x);
  for (int k = 1; k <= ng; ++k) g(k) = current_host->constraint(nh + k, X->x);
  std::vector<double> row(n);
  for (int k = 1; k <= nh + ng; ++k) {
    current_host->constraint_gradient(k, X->x, row.data());
    for (int i = 1; i <= n; ++i) J(k, i) = row[i - 1];
  }
}

void eh_(int* i, outside_evaluation_record* X, double* fi) {
  current_host->calls.push_back("eh_ " + std::to_string(*i));
  *fi = current_host->constraint(*i, X->x);
}

void eg_(int* i, outside_evaluation_record* X, double* fi) {
  current_host->calls.push_back("eg_ " + std::to_string(*i));
  *fi = current_host->constraint(gggg05_1->nh + *i, X->x);
}

}  // extern "C"

namespace {

// Function k has the value 10 k + 1 and the gradient (10 k + 2, 10 k + 3, ...).
class recording_host : public host {
 public:
  double objective(const double*) override { return 1.0; }
  void objective_gradient(const double*, double* g) override {
    for (int i = 0; i < sizes.n; ++i) g[i] = 2.0 + i;
  }
  double constraint(int k, const double*) override { return 10.0 * k + 1.0; }
  void constraint_gradient(int k, const double*, double* g) override {
    for (int i = 0; i < sizes.n; ++i) g[i] = 10.0 * k + 2.0 + i;
  }
};

}  // namespace

// What each mode calls and stores: values of all functions, the gradients
// asked for, nothing for the marked functions' gradients, and the flag.
TEST(EvalExtern, EachModeCallsAndStoresWhatTheOptimiserAsksFor) {
  const double unset = -99.0;
  struct row {
    const char* name;
    int mode, n, nh, ng, analytic;
    std::vector<int> marks;
    std::vector<std::string> calls;
    std::vector<double> values;                 // F[0..nh+ng]
    std::vector<std::vector<double>> gradients; // the first n of each row of G
    int stored;
  };
  const row rows[] = {
      {"mode 1, two inequalities", 1, 2, 0, 2, 1, {0, 0, 0}, {"ef_", "ehg"}, {1, 11, 21},
       {{unset, unset}, {unset, unset}, {unset, unset}}, 1},
      {"mode 2, objective marked", 2, 2, 1, 1, 1, {1, 0, 0}, {"ef_", "ehg_and_jacobian_hg"}, {1, 11, 21},
       {{unset, unset}, {12, 13}, {22, 23}}, 1},
      {"mode 2, all gradients", 2, 2, 1, 1, 1, {0, 0, 1}, {"ef_and_gradf", "ehg_and_jacobian_hg"},
       {1, 11, 21}, {{2, 3}, {12, 13}, {unset, unset}}, 1},
      {"mode 2, no analytic constraint gradients", 2, 2, 1, 1, 0, {0, 0, 0},
       {"ef_and_gradf", "ehg_and_jacobian_hg"}, {1, 11, 21}, {{2, 3}, {unset, unset}, {unset, unset}}, 1},
      {"mode 0, markers (., 1, 0, 1)", 0, 2, 1, 2, 1, {0, 1, 0, 1}, {"eh_ 1", "eg_ 2"},
       {unset, 11, unset, 31}, {{unset, unset}, {unset, unset}, {unset, unset}, {unset, unset}}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recording_host h;
    current_host = &h;
    set_problem(r.n, r.nh, r.ng, r.marks, r.analytic);
    int mode = r.mode;
    EXPECT_EQ(eval_extern__(&mode), 0);
    EXPECT_EQ(h.calls, r.calls);
    EXPECT_EQ(values, r.values);
    for (std::size_t k = 0; k < r.gradients.size(); ++k)
      for (int i = 0; i < r.n; ++i) EXPECT_EQ(gradients[k * nx + i], r.gradients[k][i]) << k << "," << i;
    EXPECT_EQ(status.values_stored, r.stored);
  }
}

namespace {

// A model program's objective: (x1 - 1)^2 + 2 (x2 - 2)^2 + (x3 + 1)^2.
class bowl_model : public function_minimizer {
 public:
  param_init_vector x;
  objective_function_value f;
  bowl_model() : function_minimizer(0) {
    x.allocate(1, 3, "x");
    f.allocate("f");
  }
  void userfunction() override { f = square(x(1) - 1.0) + 2.0 * square(x(2) - 2.0) + square(x(3) + 1.0); }
};

// The host of the model: the objective and its gradient through the
// evaluation step; the equality x1 + x2 + x3 = 3 and the inequality
// 1.2 - x1 >= 0, whose gradient the optimiser takes by differences.
class model_host : public host {
 public:
  explicit model_host(bowl_model& m) : model(m) {}
  double objective(const double* p) override { return objective_value(model, at(p)); }
  void objective_gradient(const double* p, double* g) override {
    gradient_structure::set_YES_DERIVATIVES();
    dvector gv(1, 3);
    objective_and_gradient(model, at(p), gv);
    gradient_structure::set_NO_DERIVATIVES();
    for (int i = 0; i < 3; ++i) g[i] = gv(i + 1);
  }
  double constraint(int k, const double* p) override {
    return k == 1 ? p[0] + p[1] + p[2] - 3.0 : 1.2 - p[0];
  }
  void constraint_gradient(int k, const double*, double* g) override {
    for (int i = 0; i < 3; ++i) g[i] = k == 1 ? 1.0 : (i == 0 ? -1.0 : 0.0);
  }

 private:
  static independent_variables at(const double* p) {
    independent_variables v(1, 3);
    for (int i = 1; i <= 3; ++i) v(i) = p[i - 1];
    return v;
  }
  bowl_model& model;
};

// The outside optimiser's stand-in: an augmented Lagrangian for one
// equality h = 0 and one inequality g >= 0: each inner problem by gradient
// steps on gradients from mode 2, the marked inequality's gradient by central
// differences from mode 0, and the multipliers from the values of mode 1.
class augmented_lagrangian {
 public:
  std::vector<double> x{0.0, 0.0, 0.0};

  void solve() {
    for (int outer = 0; outer < 30; ++outer) {
      minimise_inner();
      evaluate(1);
      const double h = values[1], g = values[2];
      lambda += mu * h;
      nu = std::max(0.0, nu - mu * g);
      if (std::fabs(h) < 1e-10 && std::fabs(std::min(g, nu / mu)) < 1e-10) break;
    }
  }

 private:
  double lambda = 0.0, nu = 0.0, mu = 10.0;

  void evaluate(int mode) {
    for (int i = 0; i < 3; ++i) point[i] = x[i];
    eval_extern__(&mode);
  }
  std::vector<double> merit_gradient() {
    evaluate(2);
    const double h = values[1], g = values[2];
    std::vector<double> d(3);
    for (int i = 0; i < 3; ++i) d[i] = gradients[i] + (lambda + mu * h) * gradients[nx + i];
    // The inequality is marked: its gradient comes from differences in mode 0.
    const double ineq_weight = g < nu / mu ? mu * g - nu : 0.0;
    const std::vector<double> base = x;
    for (int i = 0; i < 3; ++i) {
      const double step = 1e-6;
      x[i] = base[i] + step;
      evaluate(0);
      const double up = values[2];
      x[i] = base[i] - step;
      evaluate(0);
      const double down = values[2];
      x = base;
      d[i] += ineq_weight * (up - down) / (2.0 * step);
    }
    return d;
  }
  // Gradient steps of the Barzilai-Borwein length s's / s'y, which settle
  // a convex quadratic without a line search.
  void minimise_inner() {
    std::vector<double> x_last, d_last;
    double t = 0.01;
    for (int it = 0; it < 2000; ++it) {
      const std::vector<double> d = merit_gradient();
      if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 1e-24) return;
      if (it > 0) {
        double ss = 0.0, sy = 0.0;
        for (int i = 0; i < 3; ++i) {
          ss += (x[i] - x_last[i]) * (x[i] - x_last[i]);
          sy += (x[i] - x_last[i]) * (d[i] - d_last[i]);
        }
        t = sy > 0.0 ? ss / sy : 0.01;
      }
      x_last = x;
      d_last = d;
      for (int i = 0; i < 3; ++i) x[i] -= t * d[i];
    }
  }
};

class EvalExternModel : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  }
};

}  // namespace

// Least (x1 - 1)^2 + 2 (x2 - 2)^2 + (x3 + 1)^2 with x1 + x2 + x3 = 3 and
// x1 <= 1.2: the inequality is active, and the equality's multiplier 16/15
// gives x = (1.2, 34/15, -7/15).
TEST_F(EvalExternModel, StandInOptimiserReachesTheConstrainedMinimum) {
  bowl_model m;
  model_host h(m);
  current_host = &h;
  set_problem(3, 1, 1, {0, 0, 1}, 1);
  augmented_lagrangian optimiser;
  optimiser.solve();
  EXPECT_NEAR(optimiser.x[0], 1.2, 1e-6);
  EXPECT_NEAR(optimiser.x[1], 34.0 / 15.0, 1e-6);
  EXPECT_NEAR(optimiser.x[2], -7.0 / 15.0, 1e-6);
  EXPECT_EQ(status.values_stored, 1);
  // Every kind of call was made.
  for (const char* call : {"ef_", "ef_and_gradf", "ehg", "ehg_and_jacobian_hg", "eg_ 1"}) {
    EXPECT_NE(std::find(h.calls.begin(), h.calls.end(), call), h.calls.end()) << call;
  }
}
