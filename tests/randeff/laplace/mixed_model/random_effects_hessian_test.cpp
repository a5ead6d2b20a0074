// The Hessian of the linear mixed model's Laplace objective over its fixed
// effects: the rows of the Hessian file against the closed-form marginal
// likelihood's second differences, the outer evaluations it takes (four a
// row, and one at the estimate after the rows), and the random effects it
// leaves at their mode there, where the reports read them.
#include <cstdint>
#include <fstream>
#include <quillet.hpp>

#include "../three_by_three.hpp"
#include "counted_laplace_evaluations.hpp"
#include "linear_mixed_closed_form.hpp"
#include "linear_mixed_model.hpp"

namespace {

using namespace laplace_test;

class RandomEffectsHessian : public linear_mixed_data {};

TEST_F(RandomEffectsHessian, RowsFromFourEvaluationsEachAndTheModeLeftAtTheEstimate) {
  model_in_process<model_parameters> m("linear_mixed");
  const std::vector<double> x = {1.3, -0.2, -0.5};
  // As the last phase ends: one evaluation at the point, which the Hessian
  // is taken at.
  m.objective(x);

  int evaluations = 0;
  {
    counted_laplace_evaluations counted;
    m.model->hess_routine();
    evaluations = counted.count();
  }
  EXPECT_EQ(evaluations, 4 * 3 + 1);

  std::ifstream in("quillet.hes", std::ios::binary);
  std::int32_t n = 0;
  in.read(reinterpret_cast<char*>(&n), sizeof n);
  ASSERT_EQ(n, 3);
  matrix3 rows(3, std::vector<double>(3));
  for (auto& row : rows) in.read(reinterpret_cast<char*>(row.data()), 3 * sizeof(double));
  ASSERT_TRUE(in);
  const matrix3 expected =
      hessian3([this](const std::vector<double>& t) { return marginal_nll(y, t[0], t[1], t[2]); }, x, 1e-4);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(rows[i][j], expected[i][j], 1e-5 * std::fmax(1.0, std::fabs(expected[i][j])))
          << i + 1 << "," << j + 1;
    }
  }

  const std::vector<double> mode = conditional_mode(y, x[0], x[1], x[2]);
  for (int i = 1; i <= groups; ++i) {
    EXPECT_NEAR(value(m.model->u(i)), mode[static_cast<std::size_t>(i - 1)], 1e-6) << "group " << i;
  }
}

}  // namespace
