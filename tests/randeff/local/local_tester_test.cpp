// The local tester against the ordinary records of the same function: every
// part of the three passes must agree, also with records before and after
// the local one (which read the tape where it leaves them) and with every
// list of the tape going through its file. Repeated local calculations
// never overflow the registries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <randeff.hpp>

#include "local/local_tester.hpp"
#include "three_passes.hpp"

namespace {

void expect_parts_equal(const df1b2_parts& a, const df1b2_parts& b, const char* what) {
  auto near = [&](const std::vector<double>& p, const std::vector<double>& q, const char* part) {
    ASSERT_EQ(p.size(), q.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
      EXPECT_NEAR(p[k], q[k], 1e-10 * std::fmax(1.0, std::fabs(q[k]))) << what << " " << part << " " << k;
    }
  };
  EXPECT_NEAR(a.u, b.u, 1e-12) << what;
  near(a.u_dot, b.u_dot, "u_dot");
  near(a.u_bar, b.u_bar, "u_bar");
  EXPECT_NEAR(a.u_tilde, b.u_tilde, 1e-10 * std::fmax(1.0, std::fabs(b.u_tilde))) << what << " u_tilde";
  near(a.u_dot_tilde, b.u_dot_tilde, "u_dot_tilde");
}

// g(x) = x3 exp(tester(x1 x3, x2) / 10): records before and after the tester's.
template <class Tester>
df1b2variable composed(const init_df1b2vector& x, Tester tester) {
  const df1b2variable a = x(1) * x(3);
  const df1b2variable t = tester(a, x(2));
  return x(3) * exp(t * 0.1);
}

TEST(LocalTester, AllThreePassesAgreeWithTheOrdinaryRecords) {
  const three_pass_seeds seeds{{{0.3, -0.2, 0.5}, {0.1, 0.7, -0.4}, {0.2, 0.0, 0.6}}, {}, 0.0, {}};
  // The local record holds 3 header copies, 3 values, 2 ints and 3 derivative vectors.
  const df1b2_tape_sizes spilling = spilling_tape_sizes(400);
  for (const df1b2_tape_sizes& sizes : {default_main_tape_sizes(), spilling}) {
    const three_pass_result ordinary = run_three_passes({0.4, -0.3, 1.2}, [](const init_df1b2vector& x) {
      return composed(x, [](const df1b2variable& a, const df1b2variable& b) { return plocal_tester(0, a, b); });
    }, seeds, sizes);
    const three_pass_result local = run_three_passes({0.4, -0.3, 1.2}, [](const init_df1b2vector& x) {
      return composed(x, [](const df1b2variable& a, const df1b2variable& b) {
        return local_tester(0, local_init_df1b2variable(a), local_init_df1b2variable(b));
      });
    }, seeds, sizes);
    if (sizes.list == spilling.list) {
      EXPECT_GT(local.lists_spilled, 0);
    }
    expect_parts_equal(local.f, ordinary.f, "f");
    for (int i = 0; i < 3; ++i) expect_parts_equal(local.x[i], ordinary.x[i], "x");
  }
}

TEST(LocalTester, RepeatedCalculationsKeepTheRegistriesEmpty) {
  const three_pass_result r = run_three_passes({0.4, -0.3}, [](const init_df1b2vector& x) {
    df1b2variable sum = 0.0;
    for (int k = 0; k < 300; ++k) sum += local_tester(k, local_init_df1b2variable(x(1)), local_init_df1b2variable(x(2)));
    return sum;
  });
  // 300 (2.5 + x + 2y)^2 at x = 0.4, y = -0.3.
  EXPECT_NEAR(r.f.u, 300.0 * 2.3 * 2.3, 1e-9);
  EXPECT_NEAR(r.x[1].u_bar[1], 300.0 * 8.0, 1e-9);
  EXPECT_EQ(local_init_var::num_vars, 0);
  EXPECT_EQ(local_dep_var::num_vars, 0);
  EXPECT_EQ(local_init_pass1_var::num_vars, 0);
}

}  // namespace
