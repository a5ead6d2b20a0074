// The solve of a named variable matrix against a model's random effects:
// the solution and its derivatives by the matrix and the random effects.
#include <gtest/gtest.h>

#include "../../nh99/program/program_fixture.hpp"
#include "estimation/function_minimizer.hpp"
#include "gradient_check.hpp"
#include "model/random_effects_vector.hpp"
#include "random_effects/random_effects_solve.hpp"

namespace {

class RandomEffectsSolve : public program_test::with_empty_registries {
 protected:
  void TearDown() override {
    function_minimizer::random_effects_flag = 0;
    with_empty_registries::TearDown();
  }
};

// x = (m11, m12, m21, m22, u1, u2); the solution of m z = u.
dvar_vector solve_at(const dvar_vector& x, named_dvar_matrix& m, random_effects_vector& u) {
  const int b = x.indexmin();
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) m(i, j) = x(b + 2 * (i - 1) + j - 1);
  }
  u(1) = x(b + 4);
  u(2) = x(b + 5);
  return solve(m, u);
}

// For m = [2 1; 1 3] and u = (1, 2), z = (0.2, 0.6); dz/du = m^-1 and
// dz_i/dm_kl = -(m^-1)_ik z_l.
TEST_F(RandomEffectsSolve, SolutionAndItsDerivatives) {
  gradient_structure engine;
  named_dvar_matrix m;
  m.allocate(1, 2, 1, 2, "m");
  random_effects_vector u;
  u.allocate(1, 2, "u");
  const dvector x = make_point(1, {2.0, 1.0, 1.0, 3.0, 1.0, 2.0});
  {
    const dvar_vector z = solve_at(dvar_vector(x), m, u);
    EXPECT_NEAR(value(z(1)), 0.2, 1e-15);
    EXPECT_NEAR(value(z(2)), 0.6, 1e-15);
  }
  const double inv[2][2] = {{0.6, -0.2}, {-0.2, 0.4}};
  const double z[2] = {0.2, 0.6};
  jacobian_rows rows(2, std::vector<double>(6));
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 2; ++k) {
      for (int l = 0; l < 2; ++l) rows[i][2 * k + l] = -inv[i][k] * z[l];
      rows[i][4 + k] = inv[i][k];
    }
  }
  expect_gradient_agrees(
      "solve against random effects", [&](const dvar_vector& v) { return solve_at(v, m, u); }, x, rows);
}

}  // namespace
