// The recorded band routines of variables: gradients against central
// differences and against the dense variable routine of the same matrix for
// bandwidths 1, 2 and 5 at every origin, the known values and gradients of
// small cases, what each routine records with derivatives on and off, the
// failure paths, and the band saves and restores of derivative routines.
#include <algorithm>
#include <cmath>
#include <functional>
#include <fvar.hpp>
#include <string>
#include <vector>

#include "banded_test_matrices.hpp"
#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "linalg_values.hpp"
#include "variable_matrices.hpp"

namespace {

// A floor just above the lower half of the band's pivots: about half of
// them are floored, none close to the floor's kink.
double floor_for(const band_shape& c) {
  int ierr = 0;
  const banded_lower_triangular_dmatrix l = choleski_decomp(constant_band(c), ierr);
  std::vector<double> pivots;
  for (int i = c.lb; i <= c.ub(); ++i) pivots.push_back(l(i, i) * l(i, i));
  std::sort(pivots.begin(), pivots.end());
  return 1.05 * pivots[static_cast<size_t>((c.n - 1) / 2)];
}

// The point: the band's elements diagonal by diagonal, then a right-hand side.
dvector point_for(const band_shape& c) {
  std::vector<double> v = band_values(c);
  for (int i = 0; i < c.n; ++i) v.push_back(std::cos(0.4 + 0.9 * i));
  return make_point(1, v);
}

banded_symmetric_dvar_matrix band_of(const band_shape& c, const dvar_vector& v) {
  return band_from<banded_symmetric_dvar_matrix>(c, v);
}

// The right-hand side at the end of the point, over the band's index range.
dvar_vector rhs_of(const band_shape& c, const dvar_vector& v) {
  dvar_vector b(c.lb, c.ub());
  for (int i = 0; i < c.n; ++i) b(c.lb + i) = v(v.indexmin() + c.count() + i);
  return b;
}

dvector constant_rhs(const band_shape& c) {
  dvector y(c.lb, c.ub());
  for (int i = c.lb; i <= c.ub(); ++i) y(i) = std::sin(0.3 + 1.1 * i);
  return y;
}

// Fixed weights of either sign.
double weight(int k) { return 0.5 + std::fmod(0.37 * k, 1.0) * (k % 2 ? 1.0 : -1.0); }

// sum_k w_k z_k over the band elements of a factor over lb..ub, diagonal by
// diagonal: a band factor or the full matrix of one.
template <class Lower>
dvariable weighted_band(const Lower& l, int lb, int ub, int width) {
  dvariable z = 0.0;
  int next = 0;
  for (int k = 0; k < width; ++k) {
    for (int i = lb + k; i <= ub; ++i) z += weight(next++) * l(i, i - k);
  }
  return z;
}
dvariable weighted(const dvar_vector& x) {
  dvariable z = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) z += weight(i) * x(i);
  return z;
}

banded_lower_triangular_dvar_matrix factor_of(const banded_symmetric_dvar_matrix& s) {
  int ierr = 7;
  banded_lower_triangular_dvar_matrix l = choleski_decomp(s, ierr);
  EXPECT_EQ(ierr, 0);
  return l;
}

// Each case: the band routine and the dense variable routine of the same
// matrix, as scalar functions of the point.
struct paired_case {
  std::string name;
  std::function<dvariable(const band_shape&, const dvar_vector&)> band, dense;
};

const std::vector<paired_case>& paired_cases() {
  static const std::vector<paired_case> cases{
      {"ln_det_choleski",
       [](const band_shape& c, const dvar_vector& v) {
         int ierr = 7;
         dvariable z = ln_det_choleski(band_of(c, v), ierr);
         EXPECT_EQ(ierr, 0);
         return z;
       },
       [](const band_shape& c, const dvar_vector& v) { return ln_det_choleski(full_of(band_of(c, v))); }},
      {"choleski_decomp",
       [](const band_shape& c, const dvar_vector& v) {
         return weighted_band(factor_of(band_of(c, v)), c.lb, c.ub(), c.width());
       },
       [](const band_shape& c, const dvar_vector& v) {
         return weighted_band(choleski_decomp(full_of(band_of(c, v))), c.lb, c.ub(), c.width());
       }},
      {"choleski_decomp_positive with about half the pivots floored, plus 3 fpen",
       [](const band_shape& c, const dvar_vector& v) {
         dvariable fpen;
         dvariable z = weighted_band(choleski_decomp_positive(band_of(c, v), floor_for(c), fpen), c.lb,
                                     c.ub(), c.width());
         return z + 3.0 * fpen;
       },
       [](const band_shape& c, const dvar_vector& v) {
         dvariable fpen;
         dvariable z = weighted_band(choleski_decomp_positive(full_of(band_of(c, v)), floor_for(c), fpen),
                                     c.lb, c.ub(), c.width());
         return z + 3.0 * fpen;
       }},
      {"solve with the factor and a variable right-hand side",
       [](const band_shape& c, const dvar_vector& v) {
         return weighted(solve(factor_of(band_of(c, v)), rhs_of(c, v)));
       },
       [](const band_shape& c, const dvar_vector& v) {
         return weighted(lower_triangular_solve(full_of(factor_of(band_of(c, v))), rhs_of(c, v)));
       }},
      {"solve_trans with the factor and a constant right-hand side",
       [](const band_shape& c, const dvar_vector& v) {
         return weighted(solve_trans(factor_of(band_of(c, v)), constant_rhs(c)));
       },
       [](const band_shape& c, const dvar_vector& v) {
         return weighted(solve(trans(full_of(factor_of(band_of(c, v)))), dvar_vector(constant_rhs(c))));
       }},
      {"log-determinant plus the squared norm of the whitened right-hand side",
       [](const band_shape& c, const dvar_vector& v) {
         const banded_symmetric_dvar_matrix s = band_of(c, v);
         int ierr = 0;
         dvariable z = ln_det_choleski(s, ierr);
         return z + norm2(solve(choleski_decomp(s, ierr), rhs_of(c, v)));
       },
       [](const band_shape& c, const dvar_vector& v) {
         const dvar_matrix s = full_of(band_of(c, v));
         dvariable z = ln_det_choleski(s);
         return z + norm2(lower_triangular_solve(choleski_decomp(s), rhs_of(c, v)));
       }},
  };
  return cases;
}

}  // namespace

TEST(VariableBands, GradientsAgreeWithDifferencesAndWithTheDenseRoutines) {
  engine_for_large_matrices engine;
  testing::internal::CaptureStdout();
  for (const band_shape& c : band_shapes({1, 2, 6, 12})) {
    const dvector x = point_for(c);
    for (const paired_case& p : paired_cases()) {
      const std::string name = p.name + " of " + name_of(c);
      const recorded_function band = [&](const dvar_vector& v) { return p.band(c, v); };
      const recorded_function dense = [&](const dvar_vector& v) { return p.dense(c, v); };
      expect_gradient_agrees(name, band, x);
      EXPECT_NEAR(unrecorded_value(band, x), unrecorded_value(dense, x), 1e-12 * c.n) << name;
      const dvector g = recorded_gradient(band, x), h = recorded_gradient(dense, x);
      for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
        EXPECT_NEAR(g(i), h(i), 1e-11 * std::fmax(1.0, std::fabs(h(i)))) << name << ", component " << i;
      }
    }
  }
  // The floored factorisations report their penalties.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("fpen = "), std::string::npos);
}

TEST(VariableBands, FactorsAndLogDeterminantsEqualTheConstantOnesUpToOrder200) {
  gradient_structure engine;
  for (const band_shape& c : band_shapes({1, 7, 200})) {
    SCOPED_TRACE(name_of(c));
    const banded_symmetric_dmatrix constant = constant_band(c);
    int ierr = 7;
    const banded_lower_triangular_dmatrix expected = choleski_decomp(constant, ierr);
    const double expected_log_det = ln_det_choleski(constant, ierr);
    banded_symmetric_dvar_matrix s(c.lb, c.ub(), c.bw);
    for (int k = 0; k < c.width(); ++k) {
      for (int i = c.lb + k; i <= c.ub(); ++i) s.elem_value(i, i - k) = constant(i, i - k);
    }
    ierr = 7;
    const banded_lower_triangular_dvar_matrix l = choleski_decomp(s, ierr);
    EXPECT_EQ(ierr, 0);
    dvariable fpen;
    const banded_lower_triangular_dvar_matrix floored = choleski_decomp_positive(s, 1e-3, fpen);
    EXPECT_EQ(value(fpen), 0.0);
    ASSERT_EQ(l.indexmin(), c.lb);
    ASSERT_EQ(floored.indexmax(), c.ub());
    for (int k = 0; k < c.width(); ++k) {
      for (int i = c.lb + k; i <= c.ub(); ++i) {
        EXPECT_EQ(l.elem_value(i, i - k), expected(i, i - k));
        EXPECT_EQ(floored.elem_value(i, i - k), expected(i, i - k));
      }
    }
    EXPECT_EQ(value(ln_det_choleski(s, ierr)), expected_log_det);
    EXPECT_EQ(ierr, 0);
  }
}

TEST(VariableBands, KnownValuesAndGradientsOfSmallCases) {
  gradient_structure engine;
  struct known_case {
    std::string name;
    std::vector<double> point;
    recorded_function f;
    double value;
    std::vector<double> gradient;
    std::string printed;
  };
  const std::vector<known_case> cases{
      {"diagonal band (4, 9): L(2, 2) = 3",
       {4, 9},
       [](const dvar_vector& v) {
         dvariable fpen;
         const banded_lower_triangular_dvar_matrix l =
             choleski_decomp_positive(band_of({1, 2, 1}, v), 0.1, fpen);
         return dvariable(l(2, 2));
       },
       3.0,
       {0.0, 1.0 / 6},
       ""},
      {"S(1, 1) = -1 floored at 0.1: the penalty",
       {-1},
       [](const dvar_vector& v) {
         dvariable fpen;
         choleski_decomp_positive(band_of({1, 1, 1}, v), 0.1, fpen);
         return fpen;
       },
       0.0121,
       {-0.022},
       "fpen = 0.0121\n"},
      {"L = [[2, 0], [1, 4]], b = (2, 9): x(2) = 2",
       {2, 4, 1, 2, 9},
       [](const dvar_vector& v) {
         const banded_lower_triangular_dvar_matrix l =
             band_from<banded_lower_triangular_dvar_matrix>({1, 2, 2}, v);
         dvar_vector b(1, 2);
         b(1) = v(4);
         b(2) = v(5);
         return dvariable(solve(l, b)(2));
       },
       2.0,
       {1.0 / 8, -0.5, -0.25, -1.0 / 8, 0.25},
       ""},
  };
  for (const known_case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    const dvector x = make_point(1, c.point);
    EXPECT_NEAR(unrecorded_value(c.f, x), c.value, 1e-15);
    expect_gradient_agrees(c.name, c.f, x, c.gradient, 1e-12);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.substr(0, c.printed.size()), c.printed);
    if (c.printed.empty()) {
      EXPECT_EQ(printed, "");
    }
  }
  // The other values of the same cases.
  testing::internal::CaptureStdout();
  dvariable fpen;
  const banded_lower_triangular_dvar_matrix l =
      choleski_decomp_positive(band_of({1, 2, 1}, dvar_vector(make_point(1, {4, 9}))), 0.1, fpen);
  EXPECT_EQ(value(l(1, 1)), 2.0);
  EXPECT_EQ(value(fpen), 0.0);
  const banded_lower_triangular_dvar_matrix floored =
      choleski_decomp_positive(band_of({1, 1, 1}, dvar_vector(make_point(1, {-1}))), 0.1, fpen);
  EXPECT_DOUBLE_EQ(value(floored(1, 1)), std::sqrt(0.1 / 12));
  const dvar_vector v(make_point(1, {2, 4, 1, 2, 9}));
  dvar_vector b(1, 2);
  b(1) = v(4);
  b(2) = v(5);
  EXPECT_EQ(value(solve(band_from<banded_lower_triangular_dvar_matrix>({1, 2, 2}, v), b)(1)), 1.0);
  testing::internal::GetCapturedStdout();
}

TEST(VariableBands, ABandFromZeroSolvesOverItsRangeInBothDirections) {
  gradient_structure engine;
  const band_shape c{0, 4, 2};
  const dvar_vector v(point_for(c));
  const banded_lower_triangular_dvar_matrix l = factor_of(band_of(c, v));
  ASSERT_EQ(l.indexmin(), 0);
  const dvar_vector x = solve(l, rhs_of(c, v));
  const dvar_vector y = solve_trans(l, constant_rhs(c));
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(x.indexmax(), 3);
  EXPECT_EQ(y.indexmin(), 0);
  int ierr = 0;
  const banded_lower_triangular_dmatrix lc = choleski_decomp(constant_band(c), ierr);
  const dvector xc = solve(lc, value(rhs_of(c, v))), yc = solve_trans(lc, constant_rhs(c));
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(value(x(i)), xc(i));
    EXPECT_EQ(value(y(i)), yc(i));
  }
}

// ---- records ---------------------------------------------------------------------

TEST(VariableBands, EachRoutineIsOneEntryAndKeepsNothingWithDerivativesOff) {
  const band_shape c{1, 5, 3};
  struct operands {
    banded_symmetric_dvar_matrix s;
    banded_lower_triangular_dvar_matrix l;
    dvar_vector b;
  };
  const std::vector<std::pair<std::string, std::function<void(const operands&)>>> routines{
      {"choleski_decomp_positive",
       [](const operands& o) {
         dvariable fpen;
         choleski_decomp_positive(o.s, 0.1, fpen);
       }},
      {"choleski_decomp",
       [](const operands& o) {
         int ierr;
         choleski_decomp(o.s, ierr);
       }},
      {"ln_det_choleski",
       [](const operands& o) {
         int ierr;
         ln_det_choleski(o.s, ierr);
       }},
      {"solve", [](const operands& o) { solve(o.l, o.b); }},
  };
  for (const auto& [name, f] : routines) {
    SCOPED_TRACE(name);
    gradient_structure engine;
    const dvector x = point_for(c);
    independent_variables start(1, x.indexmax());
    for (int k = 1; k <= x.indexmax(); ++k) start(k) = x(k);
    const dvar_vector v(start);
    const operands o{band_of(c, v), band_from<banded_lower_triangular_dvar_matrix>(c, v), rhs_of(c, v)};
    const unsigned bytes_before = gradient_structure::fp->offset;
    const grad_stack_entry* const before = gradient_structure::GRAD_STACK1->ptr;
    gradient_structure::no_derivatives = 1;
    f(o);
    gradient_structure::no_derivatives = 0;
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr - before, 0);
    EXPECT_EQ(gradient_structure::fp->offset, bytes_before);
    f(o);
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr - before, 1);
    EXPECT_GT(gradient_structure::fp->offset, bytes_before + 5 * sizeof(double));
    dvector g(1, x.indexmax());
    gradcalc(x.indexmax(), g);
    EXPECT_EQ(gradient_structure::fp->offset, 0u);
  }
}

TEST(VariableBands, BandSavesReadBackThroughTheBandRestores) {
  gradient_structure engine;
  const band_shape c{0, 4, 3};
  const dvar_vector v(point_for(c));
  const banded_symmetric_dvar_matrix s = band_of(c, v);
  const banded_lower_triangular_dvar_matrix l = band_from<banded_lower_triangular_dvar_matrix>(c, v);
  const banded_symmetric_dmatrix expected = constant_band(c);
  const unsigned start = gradient_structure::fp->offset;
  const auto expect_band = [&](const auto& b, double scale) {
    ASSERT_EQ(b.bandwidth(), 3);
    ASSERT_EQ(b.indexmin(), 0);
    ASSERT_EQ(b.indexmax(), 3);
    for (int i = 0; i <= 3; ++i) {
      for (int j = max(0, i - 2); j <= i; ++j) EXPECT_EQ(b(i, j), scale * expected(i, j)) << i << ", " << j;
    }
  };
  s.save_dvar_matrix_value();
  s.save_dvar_matrix_position();
  l.save_dvar_matrix_value();
  l.save_dvar_matrix_position();
  expect_band(restore_banded_lower_triangular_dvar_matrix_value(restore_dvar_matrix_position()), 1.0);
  expect_band(restore_banded_symmetric_dvar_matrix_value(restore_dvar_matrix_position()), 1.0);

  // Adjoints: the constant bands add into the cells at a position, and the
  // adjoint restores take them back, clearing the cells. Outside a sweep the
  // cells hold the values, which the first restores take and clear.
  s.save_dvar_matrix_position();
  const dvar_matrix_position spos = restore_dvar_matrix_position();
  l.save_dvar_matrix_position();
  const dvar_matrix_position lpos = restore_dvar_matrix_position();
  expect_band(restore_bounded_symmetric_dvar_matrix_derivatives(spos), 1.0);
  expect_band(restore_banded_lower_triangular_dvar_matrix_derivatives(lpos), 1.0);
  expected.save_dmatrix_derivatives(spos);
  expected.save_dmatrix_derivatives(spos);
  banded_lower_triangular_dmatrix lc(0, 3, 3);
  for (int i = 0; i <= 3; ++i) {
    for (int j = max(0, i - 2); j <= i; ++j) lc(i, j) = expected(i, j);
  }
  lc.save_dmatrix_derivatives(lpos);
  expect_band(restore_bounded_symmetric_dvar_matrix_derivatives(spos), 2.0);
  expect_band(restore_bounded_symmetric_dvar_matrix_derivatives(spos), 0.0);
  expect_band(restore_banded_lower_triangular_dvar_matrix_derivatives(lpos), 1.0);
  expect_band(restore_banded_lower_triangular_dvar_matrix_derivatives(lpos), 0.0);

  // The constant band's values, diagonal by diagonal with their positions.
  expected.save_dmatrix_value();
  for (int k = 2; k >= 0; --k) {
    const dvector_position p = restore_dvector_position();
    EXPECT_EQ(p.min, k);
    EXPECT_EQ(p.max, 3);
    const dvector d = restore_dvector_value(p);
    for (int i = k; i <= 3; ++i) EXPECT_EQ(d(i), expected(i, i - k));
  }
  EXPECT_EQ(gradient_structure::fp->offset, start);
}

TEST(VariableBands, AnAdjointSaveAtAPositionOfOtherDiagonalsReportsAndAddsTheCommonOnes) {
  gradient_structure engine;
  const band_shape c{1, 4, 2};
  const dvar_vector v(point_for(c));
  const banded_symmetric_dvar_matrix s = band_of(c, v);
  s.save_dvar_matrix_position();
  const dvar_matrix_position spos = restore_dvar_matrix_position();
  restore_bounded_symmetric_dvar_matrix_derivatives(spos);
  banded_symmetric_dmatrix wide(1, 4, 3);
  for (int i = 1; i <= 4; ++i) wide(i, i) = 1.0;
  testing::internal::CaptureStderr();
  wide.save_dmatrix_derivatives(spos);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Incompatible array sizes in void dmatrix::save_dmatrix__derivatives(BOR_CONST "
            "dvar_matrix_position& pos)\n");
  const banded_symmetric_dmatrix d = restore_bounded_symmetric_dvar_matrix_derivatives(spos);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(d(i, i), 1.0);
}

// ---- failures -----------------------------------------------------------------------

TEST(VariableBands, ANonPositivePivotSetsTheFlagWithTheMessageAndRecordsNothing) {
  gradient_structure engine;
  dvar_vector v(make_point(1, {1, 1, 1, 2, 2}));
  const banded_symmetric_dvar_matrix s = band_of({1, 3, 2}, v);
  const grad_stack_entry* const before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned bytes_before = gradient_structure::fp->offset;
  int ierr = 0;
  testing::internal::CaptureStderr();
  const banded_lower_triangular_dvar_matrix l = choleski_decomp(s, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(value(l(1, 1)), 1.0);
  EXPECT_EQ(value(l(2, 1)), 2.0);
  EXPECT_EQ(value(l(2, 2)), 0.0);
  EXPECT_EQ(value(l(3, 3)), 0.0);
  ierr = 0;
  EXPECT_TRUE(std::isinf(value(ln_det_choleski(s, ierr))));
  EXPECT_EQ(ierr, 1);
  const std::string text = "Error matrix not positive definite in choleski_decomp\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text + text);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr - before, 0);
  EXPECT_EQ(gradient_structure::fp->offset, bytes_before);
}

TEST(VariableBandsDeathTest, SubstitutionsRefuseAVectorOfOtherBounds) {
  gradient_structure engine;
  const band_shape c{1, 3, 2};
  const dvar_vector v(point_for(c));
  const banded_lower_triangular_dvar_matrix l = factor_of(band_of(c, v));
  EXPECT_FATAL(solve_trans(l, dvector(constant_rhs({0, 3, 2}))), 1, "incompatible size in solve_trans\n");
  EXPECT_FATAL(solve(l, dvar_vector(constant_rhs({1, 4, 2}))), 1,
               " Incompatible vector and matrix sizes in solve \n");
}
