// The table's cells (estimate_cells.hpp): a value cell's objective against
// its independent answer; a stopping cell ends the fit with its message and
// status 1 before any objective is computed; a gradient cell's gradient
// against central differences.
#include "estimate_cells.hpp"

#include <cstdlib>

#include "fatal_expect.hpp"

namespace estimate_table {

TEST_P(ValueCell, ObjectiveIsTheIndependentAnswer) {
  const cell& c = GetParam();
  const reference r = c.expected();
  EXPECT_NEAR(c.objective(c.args), r.value, r.tolerance);
}

TEST_P(StoppingCell, StopsWithTheMessageNamingTheCombination) {
  const cell& c = GetParam();
  EXPECT_FATAL(c.objective(c.args), 1, c.message);
}

TEST_P(GradientCell, AgreesWithCentralDifferencesOfTheObjective) {
  const gradient_cell& c = GetParam();
  c.expect_gradient(c.args);
}

}  // namespace estimate_table
