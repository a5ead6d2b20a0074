// The shifted-Hessian step on the Poisson model's fixed effects: from the
// saved Hessian H, shifted to H + (100 - smallest eigenvalue) I, the point
// moves by the solution of that system with the gradient at the point, and
// the objective and gradient handed back are those at the new point (as
// the calculator computes them there afresh). A file that cannot give the
// Hessian, or a count of parameters that disagrees, ends the run.
#include "random_effects_fixture.hpp"
#include "poisson_data.hpp"
#include "three_by_three.hpp"

#include <quillet.hpp>

#include <cstdint>
#include <fstream>

#include "fatal_expect.hpp"
#include "poisson_intercepts_model.hpp"

namespace {

using namespace laplace_test;

class ShiftedHessianStep : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    write_file("poisson_intercepts.dat", data_file(simulate()));
  }
};

// The Hessian file's head: its count and then `values` doubles.
void write_hessian(std::int32_t count, const std::vector<double>& values) {
  std::ofstream out("quillet.hes", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&count), sizeof count);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
}

std::vector<double> flat(const matrix3& a) {
  std::vector<double> v;
  for (const auto& row : a) v.insert(v.end(), row.begin(), row.end());
  return v;
}

struct shift_case {
  const char* what;
  matrix3 H;
  double shift;
};

TEST_F(ShiftedHessianStep, MovesToTheNewPointWithItsObjectiveAndGradient) {
  // Smallest eigenvalue 100: used as it is. Eigenvalues 2, -3 and 5: shifted by 103.
  const shift_case cases[] = {
      {"positive definite", {{100, 0, 0}, {0, 150, 0}, {0, 0, 200}}, 0.0},
      {"indefinite", {{1, 2, 0}, {2, -2, 0}, {0, 0, 5}}, 103.0},
  };
  model_in_process<model_parameters> m("poisson_intercepts");
  for (const shift_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_hessian(3, flat(c.H));
    const std::vector<double> x0 = {0.4, 0.2, -0.3};
    std::vector<double> g0;
    m.objective(x0, &g0);
    matrix3 shifted = c.H;
    for (int i = 0; i < 3; ++i) shifted[i][i] += c.shift;
    const std::vector<double> step = times3(inverse3(shifted), g0);

    independent_variables x(1, 3);
    for (int i = 1; i <= 3; ++i) x(i) = x0[i - 1];
    dvector g(1, 3);
    double f = 0.0;
    m.model->trust_region_update(3, 0, x, g, f);

    std::vector<double> xn(3);
    for (int i = 0; i < 3; ++i) {
      xn[i] = x0[i] - step[i];
      EXPECT_NEAR(x(i + 1), xn[i], 1e-12) << "x(" << i + 1 << ")";
    }
    std::vector<double> gn;
    EXPECT_NEAR(f, m.objective(xn, &gn), 1e-10 * std::fabs(f));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g(i + 1), gn[i], 1e-8 * std::fmax(1.0, std::fabs(gn[i]))) << i + 1;
  }
}

struct failure_case {
  const char* what;
  bool file;
  std::int32_t count;
  int values;
  int nvar;
  const char* message;
};

TEST_F(ShiftedHessianStep, UnusableHessianOrWrongCountEndsTheRun) {
  const failure_case cases[] = {
      {"no file", false, 3, 9, 3, "Error trying to open file quillet.hes\n"},
      {"another count", true, 2, 4, 3, "Error trying to read Hessian from quillet.hes\n"},
      {"short file", true, 3, 4, 3, "Error trying to read Hessian from quillet.hes\n"},
      {"wrong nvar", true, 2, 4, 2, "failed sanity check in void function_minimizer::quasi_newton_block\n"},
  };
  model_in_process<model_parameters> m("poisson_intercepts");
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("quillet.hes");
    if (c.file) write_hessian(c.count, std::vector<double>(static_cast<std::size_t>(c.values), 1.0));
    independent_variables x(1, c.nvar);
    x.initialize();
    dvector g(1, c.nvar);
    double f = 0.0;
    EXPECT_FATAL(m.model->trust_region_update(c.nvar, 0, x, g, f), 1, c.message);
  }
}

}  // namespace
