// The structure detection of the random-effects Hessian: the calling-set
// report of a block-diagonal model, the banded and full structures of
// random effects shared by calls, and the set test used on calling sets.
#include "random_effects_fixture.hpp"

#include <quillet.hpp>
#include <randeff.hpp>

#include "fatal_expect.hpp"
#include "laplace/hessian_structure.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"
#include "poisson_data.hpp"
#include "poisson_intercepts_model.hpp"

namespace {

using namespace laplace_test;

// Ten random effects, call i using u(i) and u(i + reach - 1): random effects
// shared by calls, within a band of width reach.
class paired_effects_model : public function_minimizer {
 public:
  // Static because the test has no access to the model before its constructor runs; set it before
  // building the model and leave it alone while that model is in use.
  static inline int reach = 2;
  param_init_number log_sd;
  random_effects_vector u;
  objective_function_value f;

  paired_effects_model(int arrmblsize, int, char**) : function_minimizer(arrmblsize) {
    log_sd.allocate("log_sd");
    u.allocate(1, 10, "u");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    // Reach 2 gives nine calls, (1,2) to (9,10); reach 5 gives six, (1,5) to (6,10). The two
    // indices differ by reach - 1, which makes the bandwidth equal to reach once the diagonal is
    // counted.
    for (int i = 1; i + reach - 1 <= 10; ++i) {
      calls.add([](const auto& s, const auto& a, const auto& b) {
        using T = std::decay_t<decltype(a)>;
        const call_scalar<T> d = b - a;
        return call_scalar<T>(0.5 * square(d) * exp(-2.0 * s) + s + 0.5 * square(a));
      }, log_sd, element(u, i), element(u, i + reach - 1));
    }
    // The loop stops at 11 - reach, so with reach 2 or more u(10) is never a call's first argument
    // and gets its own quadratic term here.
    calls.add([](const auto& b) { return 0.5 * square(b); }, element(u, 10));
  }
  // Both evaluations go through the one objective template, so the calls and their order can't
  // differ between them. Only this one hands f to its calls, and it clears f first.
  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};

class HessianStructure : public program_test::with_empty_registries {};

TEST_F(HessianStructure, BlockDiagonalModelReportsTheCallsOfEveryParameter) {
  write_file("poisson_intercepts.dat", data_file(simulate()));
  model_in_process<model_parameters> m("poisson_intercepts");
  // The structure fields and callset.rpt are read only after this evaluation, since the detection
  // runs as part of it.
  m.objective({0.1, 0.1, 0.0});
  const laplace_approximation_calculator& c = *m.model->lapprox;
  EXPECT_EQ(c.hesstype, 2);
  EXPECT_EQ(c.bandwidth, 1);
  const std::vector<std::string> lines = [] {
    std::istringstream in(program_test::read_file("callset.rpt"));
    std::vector<std::string> v;
    std::string line;
    while (std::getline(in, line)) v.push_back(line);
    return v;
  }();
  // One line for the total, then two for each of the 3 fixed and 30 random effects: 67 lines.
  // Variable k starts at index 2k - 1, so variable 4, the first random effect, is at 7 and its
  // list of calls at 8.
  ASSERT_EQ(lines.size(), 1u + 2u * (3u + groups));
  EXPECT_EQ(lines[0], "Total num_separable calls 30");
  EXPECT_EQ(lines[1], "Variable 1 num calls = 30");
  std::string all_calls;
  for (int k = 1; k <= groups; ++k) all_calls += " " + std::to_string(k);
  EXPECT_EQ(lines[2], all_calls);
  EXPECT_EQ(lines[7], "Variable 4 num calls = 1");
  EXPECT_EQ(lines[8], " 1");
  EXPECT_EQ(lines.back(), " 30");
  // Each call lists its one random effect; its blocks are 1 x 1 beside 3 fixed effects.
  for (int k = 1; k <= groups; ++k) {
    EXPECT_EQ((*c.separable_re_lists)(k, 1), k);
    EXPECT_EQ((*c.local_re_counts)(k), 1);
    EXPECT_EQ((*c.local_fe_counts)(k), 3);
  }
}

TEST_F(HessianStructure, SharedRandomEffectsGiveABandNarrowerThanHalfTheirNumberOrAFullMatrix) {
  struct row {
    int reach;
    int hesstype;
  };
  // With ten random effects the band must be narrower than 5: reach 2 and 4 give type 3, while
  // reach 5 is already too wide and gives the full matrix, type 4.
  for (const row r : {row{2, 3}, row{4, 3}, row{5, 4}}) {
    // Every row builds another model, so what the previous one registered has to go first.
    program_test::reset_model_registries();
    paired_effects_model::reach = r.reach;
    model_in_process<paired_effects_model> m("paired_effects");
    m.objective({0.1});
    const laplace_approximation_calculator& c = *m.model->lapprox;
    EXPECT_EQ(c.bandwidth, r.reach);
    ASSERT_EQ(c.hesstype, r.hesstype) << "reach " << r.reach;
    if (r.hesstype == 3) {
      ASSERT_NE(c.banded_hessian, nullptr);
      EXPECT_EQ(c.banded_hessian->bandwidth(), r.reach);
      EXPECT_EQ(c.banded_hessian_adjoint->bandwidth(), r.reach);
    } else {
      EXPECT_EQ(c.banded_hessian, nullptr);
      EXPECT_EQ(c.hessian.rowmax(), 10);
    }
  }
}

TEST(CommonElement, WalksEachVectorFromItsOwnLowerBound) {
  struct row {
    std::vector<int> a;
    int a_min;
    std::vector<int> b;
    int b_min;
    int expected;
  };
  // The third row holds 5 at index 2 of a and at index 5 - 1 = 4 of b, so a walk assuming one
  // shared lower bound would miss it or leave a vector. The last row has an empty a, with bounds 1
  // to 0. Values ascend within each vector.
  const row rows[] = {
      {{1, 3, 5}, 1, {2, 3}, 1, 1},
      {{1, 4}, 1, {2, 3}, 1, 0},
      {{1, 3, 5}, 0, {5, 7}, 4, 1},
      {{2, 9}, 5, {1, 2}, 1, 1},
      {{}, 1, {1}, 1, 0},
  };
  for (const row& r : rows) {
    ivector a(r.a_min, r.a_min + static_cast<int>(r.a.size()) - 1);
    ivector b(r.b_min, r.b_min + static_cast<int>(r.b.size()) - 1);
    for (std::size_t i = 0; i < r.a.size(); ++i) a(r.a_min + static_cast<int>(i)) = r.a[i];
    for (std::size_t i = 0; i < r.b.size(); ++i) b(r.b_min + static_cast<int>(i)) = r.b[i];
    EXPECT_EQ(common(a, b), r.expected);
  }
}

}  // namespace
