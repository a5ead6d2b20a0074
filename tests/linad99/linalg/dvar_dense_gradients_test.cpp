// The dense variable linear algebra against central differences and against
// the constant routines: every routine on fixed random matrices of sizes 1,
// 2, 5 and 30 indexed from 0, 1 and 5, with and without row interchanges,
// its gradient (of a fixed random weighted sum where the result is a vector
// or a matrix) from the reverse sweep; values equal to the constant forms;
// several uses in one evaluation unwinding in reverse order; and, at orders
// where the decomposition and the inverse run in blocks and halves, the
// gradients against their formulas in the constant routines.
#include <cmath>
#include <fvar.hpp>
#include <functional>
#include <string>
#include <vector>

#include "dense_test_matrices.hpp"
#include "gradient_check.hpp"
#include "linalg_values.hpp"

namespace {

// An engine with room for the independent variables of an order-n system;
// the limit goes back to what it was when the test ends.
class engine_for_blocked_orders {
 public:
  explicit engine_for_blocked_orders(int nvar) : saved_(gradient_structure::MAX_NVAR_OFFSET) {
    gradient_structure::set_MAX_NVAR_OFFSET(static_cast<unsigned>(nvar));
    engine_ = std::make_unique<gradient_structure>(4000000L);
  }
  ~engine_for_blocked_orders() {
    engine_.reset();
    gradient_structure::set_MAX_NVAR_OFFSET(saved_);
  }

 private:
  unsigned saved_;
  std::unique_ptr<gradient_structure> engine_;
};

struct matrix_case {
  int n;
  int lb;
  bool interchanges;
  std::string name() const {
    return std::to_string(n) + " x " + std::to_string(n) + " from " + std::to_string(lb) +
           (interchanges ? " with interchanges" : " without interchanges");
  }
};

std::vector<matrix_case> cases_of_size(int n) {
  std::vector<matrix_case> cases;
  for (int lb : index_bases()) {
    cases.push_back({n, lb, false});
    if (n > 1) cases.push_back({n, lb, true});
  }
  return cases;
}

// The point of a case: the matrix, and the right-hand side when asked.
dvector point_of(const matrix_case& c, bool with_rhs) {
  std::vector<double> p = dense_point(c.n, c.interchanges);
  if (!with_rhs) p.resize(static_cast<std::size_t>(c.n * c.n));
  return make_point(1, p);
}

class DenseGradients : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    gradient_structure::set_MAX_NVAR_OFFSET(1000);
    engine = std::make_unique<gradient_structure>(4000000L);
  }
  std::unique_ptr<gradient_structure> engine;

  // Checks f on every case of the size, after checking that the case's
  // matrix interchanges rows exactly when it should.
  template <class F>
  void check_every_case(const std::string& routine, bool with_rhs, F f) {
    for (const matrix_case& c : cases_of_size(GetParam())) {
      SCOPED_TRACE(c.name());
      const dvector x = point_of(c, with_rhs);
      ASSERT_EQ(has_interchanges(constant_matrix_from(dense_point(c.n, c.interchanges), c.n, c.lb)),
                c.interchanges);
      expect_gradient_agrees(routine + ", " + c.name(), f(c), x);
    }
  }
};

TEST_P(DenseGradients, InverseAgreesWithDifferences) {
  check_every_case("inv", false, [](const matrix_case& c) {
    return recorded_matrix_function([c](const dvar_vector& x) { return inv(matrix_from(x, c.n, c.lb)); });
  });
}

TEST_P(DenseGradients, DeterminantAgreesWithDifferences) {
  check_every_case("det", false, [](const matrix_case& c) {
    return recorded_function([c](const dvar_vector& x) { return det(matrix_from(x, c.n, c.lb)); });
  });
}

TEST_P(DenseGradients, LogDeterminantAgreesWithDifferences) {
  check_every_case("ln_det", false, [](const matrix_case& c) {
    return recorded_function([c](const dvar_vector& x) {
      int sign = 1;
      return ln_det(matrix_from(x, c.n, c.lb), sign);
    });
  });
}

TEST_P(DenseGradients, SolutionAndLogDeterminantOfTheSolveAgreeWithDifferences) {
  // x and log |det A| of one solve, as one vector, so both reach the check.
  check_every_case("solve", true, [](const matrix_case& c) {
    return recorded_vector_function([c](const dvar_vector& v) {
      dvariable log_det;
      dvariable sign;
      const dvar_vector x = solve(matrix_from(v, c.n, c.lb), rhs_from(v, c.n, c.lb), log_det, sign);
      dvar_vector both(c.lb, c.lb + c.n);
      for (int i = c.lb; i < c.lb + c.n; ++i) both(i) = x(i);
      both(c.lb + c.n) = log_det;
      return both;
    });
  });
  check_every_case("solve(A, b)", true, [](const matrix_case& c) {
    return recorded_vector_function(
        [c](const dvar_vector& v) { return solve(matrix_from(v, c.n, c.lb), rhs_from(v, c.n, c.lb)); });
  });
}

TEST_P(DenseGradients, ScalarDecompositionAndBackSubstitutionAgreeWithDifferences) {
  check_every_case("ludcmp and lubksb", true, [](const matrix_case& c) {
    return recorded_vector_function([c](const dvar_vector& v) {
      const dvar_matrix a = matrix_from(v, c.n, c.lb);
      dvar_vector b = rhs_from(v, c.n, c.lb);
      ivector indx(c.lb, c.lb + c.n - 1);
      dvariable d;
      ludcmp(a, indx, d);
      lubksb(a, indx, b);
      return b;
    });
  });
}

INSTANTIATE_TEST_SUITE_P(Sizes, DenseGradients, ::testing::Values(1, 2, 5, 30),
                         [](const ::testing::TestParamInfo<int>& p) { return "n" + std::to_string(p.param); });

// The variable routines' values next to the constant routines' on the same
// matrices: the same decomposition, so agreement to rounding.
TEST(DenseValues, AgreeWithTheConstantRoutines) {
  gradient_structure engine(4000000L);
  for (int n : {1, 2, 5, 30}) {
    for (const matrix_case& c : cases_of_size(n)) {
      SCOPED_TRACE(c.name());
      const std::vector<double> p = dense_point(c.n, c.interchanges);
      const dmatrix a = constant_matrix_from(p, c.n, c.lb);
      const dvector b = constant_rhs_from(p, c.n, c.lb);
      const dvar_matrix va = nograd_assign(a);
      const dvar_vector vb = nograd_assign(b);
      const double tol = 1e-12;

      const dmatrix y = inv(a);
      const dmatrix vy = value(inv(va));
      ASSERT_EQ(vy.rowmin(), c.lb);
      ASSERT_EQ(vy.colmin(), c.lb);
      for (int i = c.lb; i < c.lb + n; ++i) {
        for (int j = c.lb; j < c.lb + n; ++j) EXPECT_NEAR(vy(i, j), y(i, j), tol) << i << ", " << j;
      }

      const double d = det(a);
      EXPECT_NEAR(value(det(va)), d, tol * std::fabs(d));
      int sign = 0;
      const double l = ln_det(a, sign);
      int vsign = 1;
      EXPECT_NEAR(value(ln_det(va, vsign)), l, tol * std::fmax(1.0, std::fabs(l)));
      EXPECT_EQ(vsign, sign);

      double cl = 0;
      double cs = 0;
      const dvector x = solve(a, b, cl, cs);
      dvariable sl;
      dvariable ss;
      const dvector vx = value(solve(va, vb, sl, ss));
      EXPECT_NEAR(value(sl), cl, tol * std::fmax(1.0, std::fabs(cl)));
      EXPECT_EQ(value(ss), cs);
      EXPECT_EQ(cs, sign);
      EXPECT_NEAR(cl, l, tol * std::fmax(1.0, std::fabs(l)));
      for (int i = c.lb; i < c.lb + n; ++i) EXPECT_NEAR(vx(i), x(i), tol) << i;

      dmatrix f(c.lb, c.lb + n - 1, c.lb, c.lb + n - 1);
      f = a;
      ivector indx(c.lb, c.lb + n - 1);
      double parity;
      ludcmp(f, indx, parity);
      const dvar_matrix vf = nograd_assign(a);
      ivector vindx(c.lb, c.lb + n - 1);
      dvariable vparity;
      ludcmp(vf, vindx, vparity);
      EXPECT_EQ(value(vparity), parity);
      for (int i = c.lb; i < c.lb + n; ++i) {
        EXPECT_EQ(vindx(i), indx(i));
        for (int j = c.lb; j < c.lb + n; ++j) EXPECT_NEAR(value(vf(i, j)), f(i, j), tol) << i << ", " << j;
      }
      dvar_vector vlu = nograd_assign(b);
      lubksb(vf, vindx, vlu);
      for (int i = c.lb; i < c.lb + n; ++i) EXPECT_NEAR(value(vlu(i)), x(i), tol) << i;
    }
  }
}

// Two inverses of one matrix, two solves, a determinant and a log-determinant
// in one evaluation: each routine pops its own items, last first.
TEST(DenseGradients, SeveralUsesInOneEvaluationUnwindInReverseOrder) {
  gradient_structure engine(4000000L);
  for (int lb : index_bases()) {
    const matrix_case c{5, lb, true};
    SCOPED_TRACE(c.name());
    const dvector x = point_of(c, true);
    expect_gradient_agrees(
        "several uses",
        recorded_function([c](const dvar_vector& v) {
          const dvar_matrix a = matrix_from(v, c.n, c.lb);
          const dvar_vector b = rhs_from(v, c.n, c.lb);
          const dvar_matrix y1 = inv(a);
          const dvar_vector x1 = solve(a, b);
          const dvar_matrix y2 = inv(a);
          dvariable f = det(a) * ln_det(y1);
          const dvar_vector x2 = solve(y2, x1);
          for (int i = c.lb; i < c.lb + c.n; ++i) f += (i - c.lb + 1.0) * x2(i) + y1(i, c.lb) * y2(c.lb, i);
          return f;
        }),
        x);
  }
}

// At order 70 the factors come from several panels and matrix products and
// the triangular solves split in halves. The formulas use the constant
// inverse (a plain decomposition of its own): d log|det A| / dA = A^-T,
// d det A / dA = det A A^-T, d sum W.Y / dA = -Y' W Y' for Y = A^-1, and for
// x = A^-1 b the gradient of c'x + 2 log|det A| is A^-T c for b and
// -(A^-T c) x' + 2 A^-T for A.
TEST(DenseBlockedOrders, GradientsMatchTheirFormulas) {
  const int n = 70;
  engine_for_blocked_orders engine(n * n + n);
  for (bool interchanges : {false, true}) {
    SCOPED_TRACE(interchanges ? "with interchanges" : "without interchanges");
    const int lb = 1;
    const std::vector<double> p = dense_point(n, interchanges);
    const dvector point = make_point(1, p);
    const dmatrix a = constant_matrix_from(p, n, lb);
    const dvector b = constant_rhs_from(p, n, lb);
    const dmatrix ait = trans(inv(a));
    const std::vector<double> weights = dense_point(n, false, 5u);
    const dmatrix w = constant_matrix_from(weights, n, lb);
    const dvector c = constant_rhs_from(weights, n, lb);
    const dvector x = solve(a, b);
    const dvector ait_c = ait * c;
    const double d = det(a);

    const auto matrix_gradient = [&](const recorded_function& f, const std::function<double(int, int)>& formula,
                                     const std::function<double(int)>& rhs_formula) {
      const dvector g = recorded_gradient(f, point);
      double largest = 0.0;
      for (int k = g.indexmin(); k <= g.indexmax(); ++k) largest = std::fmax(largest, std::fabs(g(k)));
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          ASSERT_NEAR(g(1 + i * n + j), formula(lb + i, lb + j), 1e-10 * largest) << i << ", " << j;
        }
      }
      for (int i = 0; i < n && g.indexmax() > n * n; ++i) {
        ASSERT_NEAR(g(1 + n * n + i), rhs_formula(lb + i), 1e-10 * largest) << i;
      }
    };
    const auto no_rhs = [](int) { return 0.0; };

    matrix_gradient([&](const dvar_vector& v) { return ln_det(matrix_from(v, n, lb)); },
                    [&](int i, int j) { return ait(i, j); }, no_rhs);
    matrix_gradient([&](const dvar_vector& v) { return det(matrix_from(v, n, lb)); },
                    [&](int i, int j) { return d * ait(i, j); }, no_rhs);
    const dmatrix inverse_gradient = -1.0 * (ait * w * ait);
    matrix_gradient(
        [&](const dvar_vector& v) {
          const dvar_matrix y = inv(matrix_from(v, n, lb));
          dvariable f = 0.0;
          for (int i = lb; i < lb + n; ++i) f += w(i) * y(i);
          return f;
        },
        [&](int i, int j) { return inverse_gradient(i, j); }, no_rhs);
    matrix_gradient(
        [&](const dvar_vector& v) {
          dvariable log_det;
          dvariable sign;
          const dvar_vector y = solve(matrix_from(v, n, lb), rhs_from(v, n, lb), log_det, sign);
          return c * y + 2.0 * log_det;
        },
        [&](int i, int j) { return -ait_c(i) * x(j) + 2.0 * ait(i, j); }, [&](int i) { return ait_c(i); });
  }
}

}  // namespace
