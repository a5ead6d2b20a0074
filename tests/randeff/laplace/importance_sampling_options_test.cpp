// The importance-sampling options as the calculator of a fit reads them:
// what each sets, the messages of bad arguments, and the draws, which depend
// on the seed alone and are standard normal.
#include "random_effects_fixture.hpp"
#include "poisson_data.hpp"

#include <quillet.hpp>

#include <cmath>

#include "poisson_intercepts_model.hpp"

namespace {

using namespace laplace_test;

// One command line and the calculator fields it must lead to. The message need only occur
// somewhere in standard error, but an empty one demands that nothing at all was printed.
struct options_case {
  std::vector<std::string> options;
  int samples;
  int funnel_groups;
  int diagnostics;
  std::string message;  // on standard error; empty: none
};

class ImportanceSamplingOptions : public program_test::with_empty_registries,
                                  public ::testing::WithParamInterface<options_case> {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    write_file("poisson_intercepts.dat", data_file(simulate()));
  }
};

TEST_P(ImportanceSamplingOptions, SetTheCalculatorsFields) {
  const options_case& c = GetParam();
  // The options are read while the model is constructed, so the capture has to start before that
  // and can end right after it; no objective is evaluated.
  testing::internal::CaptureStderr();
  model_in_process<model_parameters> m("poisson_intercepts", c.options);
  const std::string err = testing::internal::GetCapturedStderr();
  const laplace_approximation_calculator& calc = *m.model->lapprox;
  EXPECT_EQ(calc.num_importance_samples, c.samples);
  EXPECT_EQ(calc.is_funnel_groups, c.funnel_groups);
  EXPECT_EQ(calc.is_diagnostics_flag, c.diagnostics);
  if (c.message.empty()) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // The draws form one row per sample and one column per random effect. Without sampling the
  // matrix is not looked at.
  if (c.samples > 0) {
    EXPECT_EQ(calc.epsilon.rowmax(), c.samples);
    EXPECT_EQ(calc.epsilon(1).indexmax(), groups);
  }
}

// Bad arguments are reported but do not end the run. A group count above the sample count is cut
// to it (20 becomes 10), a count of 0 leaves the samples ungrouped, and a bad seed still keeps the
// 10 samples. A bad sample count turns sampling off.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportanceSamplingOptions,
    ::testing::Values(
        options_case{{"-is", "100"}, 100, 0, 0, ""},
        options_case{{"-is", "100", "7", "-isf", "5"}, 100, 5, 0, ""},
        options_case{{"-is", "20", "-isdiag"}, 20, 0, 1, ""},
        options_case{{"-is", "10", "-isf", "20"}, 10, 10, 0,
                     "Usage -isf option: more groups than samples  -- 10 groups used"},
        options_case{{"-is", "10", "-isf", "0"}, 10, 0, 0, "Usage -isf option needs positive integer  -- ignored"},
        options_case{{"-is", "10", "seven"}, 10, 0, 0,
                     "Usage -is option: the seed must be an integer  -- default seed used"},
        options_case{{"-is"}, 0, 0, 0, "Usage -is option needs positive integer  -- ignored"},
        options_case{{"-is", "many"}, 0, 0, 0, "Usage -is option needs positive integer  -- ignored"},
        options_case{{"-is", "0"}, 0, 0, 0, "Usage -is option needs positive integer  -- ignored"},
        // The groups and the diagnostics belong to importance sampling.
        options_case{{"-isf", "5", "-isdiag"}, 0, 0, 0, ""}));

class ImportanceSamplingDraws : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    write_file("poisson_intercepts.dat", data_file(simulate()));
  }
  // The draws of a model built anew on the command line.
  static dmatrix draws(const std::vector<std::string>& options) {
    // The test calls this five times, and each model needs registries free of the one before.
    program_test::reset_model_registries();
    model_in_process<model_parameters> m("poisson_intercepts", options);
    const dmatrix& e = m.model->lapprox->epsilon;
    // The model and its calculator are gone when this function returns, so the draws are assigned
    // into a matrix with storage of its own; a copy-constructed matrix would share the
    // calculator's.
    dmatrix copy(e.rowmin(), e.rowmax(), e.colmin(), e.colmax());
    copy = e;
    return copy;
  }
};

TEST_F(ImportanceSamplingDraws, DependOnTheSeedAloneAndAreStandardNormal) {
  const dmatrix seeded = draws({"-is", "2000", "5"});
  // Draws are made once per calculator, the same for the same seed.
  const dmatrix again = draws({"-is", "2000", "5"});
  const dmatrix other = draws({"-is", "2000", "6"});
  const dmatrix by_default = draws({"-is", "2000"});
  const dmatrix by_default_again = draws({"-is", "2000"});
  EXPECT_EQ(seeded(17, 3), again(17, 3));
  // This is the last entry of the 2000 x 30 matrix, so the default seed must give the same draws
  // up to the end.
  EXPECT_EQ(by_default(2000, 30), by_default_again(2000, 30));
  EXPECT_NE(seeded(17, 3), other(17, 3));
  double s = 0.0;
  double s2 = 0.0;
  const int n = 2000 * groups;
  for (int k = 1; k <= 2000; ++k) {
    for (int i = 1; i <= groups; ++i) {
      s += seeded(k, i);
      s2 += seeded(k, i) * seeded(k, i);
    }
  }
  const double mean = s / n;
  // Both bounds are four standard errors for n = 60000 draws: 4 / sqrt(n) is about 0.016 for the
  // mean, and 4 sqrt(2 / n) about 0.023 for the variance, as a normal sample's variance has
  // standard error sqrt(2 / n). The seed is fixed, so the outcome does not vary from run to run.
  EXPECT_NEAR(mean, 0.0, 4.0 / std::sqrt(n));
  EXPECT_NEAR(s2 / n - mean * mean, 1.0, 4.0 * std::sqrt(2.0 / n));
}

}  // namespace
