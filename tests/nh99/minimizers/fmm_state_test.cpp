// The quasi-Newton state classes: settings and their report, the copy that
// hands settings on, the parameter-vector form, the constructors' working
// state, and the self-contained driver minimize.
#include <gtest/gtest.h>

#include <sstream>

#include <fvar.hpp>

#include "minimizers/fmm.hpp"

namespace {

// Takes the settings by base reference, so an fmm can be passed as well; the fmm test uses this to
// show that construction leaves the settings at their defaults.
std::string report_of(const fmm_control& c) {
  std::ostringstream s;
  s << c;
  return s.str();
}

// Compared byte for byte, so the uneven spacing around the equals signs is part of the expected
// report.
const char* const default_report =
    "values of fmm_control structure:\n"
    "  maxfn  =  500\n"
    "  iprint =  1\n"
    "  crit   =  0.0001\n"
    "  imax   =  30\n"
    "  dfn    =  0\n"
    "  ifn    =  0\n"
    "  iexit  =  0\n"
    "  ialph  =  0\n"
    "  ihflag =  0\n"
    "  ihang  =  0\n"
    "  scroll_flag  =  1\n"
    "  ireturn  = 0\n";

// Checks the fields the report does not print, so that a wrong default there cannot pass
// unnoticed.
void expect_defaults_outside_report(const fmm_control& c) {
  EXPECT_EQ(c.quiet_flag, 0);
  EXPECT_EQ(c.fslack, 0.0);
  EXPECT_EQ(c.maxfn_flag, 0);
  EXPECT_EQ(c.quit_flag, 0);
  EXPECT_EQ(c.min_improve, 1e-7);
  EXPECT_EQ(c.check_at_ifn, -1);
  EXPECT_EQ(c.ctlc_on, 1);
}

}  // namespace

TEST(FmmControl, DefaultsAndTheirReport) {
  fmm_control c;
  EXPECT_EQ(report_of(c), default_report);
  expect_defaults_outside_report(c);
  // One printed and one unprinted field are changed, so set_defaults has to restore both kinds.
  c.maxfn = 7;
  c.quit_flag = 'Q';
  c.set_defaults();
  EXPECT_EQ(report_of(c), default_report);
  EXPECT_EQ(c.quit_flag, 0);
}

TEST(FmmControl, FromParameterVector) {
  lvector ipar(1, 5);
  // In order: maxfn, iprint, the negative decimal exponent of crit, imax and scroll_flag. The
  // third value, 6, therefore gives crit = 1e-6.
  const long values[] = {200, 0, 6, 10, 0};
  for (int i = 1; i <= 5; ++i) ipar(i) = values[i - 1];
  fmm_control c(ipar);
  EXPECT_EQ(c.maxfn, 200);
  EXPECT_EQ(c.iprint, 0);
  EXPECT_EQ(c.crit, 1e-6);
  EXPECT_EQ(c.imax, 10);
  EXPECT_EQ(c.scroll_flag, 0);
  EXPECT_EQ(c.dfn, 0.0);
  EXPECT_EQ(c.ireturn, 0);
  expect_defaults_outside_report(c);
  fmm m(3, ipar);
  EXPECT_EQ(m.maxfn, 200);
  EXPECT_EQ(m.crit, 1e-6);
}

// The copy hands on the settings and counters; the interrupt answer, the
// evaluation-limit flag, fslack, quiet_flag and ctlc_on start from defaults.
TEST(FmmControl, CopyHandsOnSettingsAndCountersOnly) {
  // Each value set below differs from its default, so a field that was copied can be told from one
  // that was reset.
  fmm_control t;
  t.maxfn = 11;
  t.iprint = 12;
  t.crit = 0.5;
  t.imax = 13;
  t.dfn = -0.25;
  t.ifn = 14;
  t.iexit = 2;
  t.min_improve = 0.125;
  t.ialph = 1;
  t.ihflag = 1;
  t.ihang = 1;
  t.scroll_flag = 0;
  t.check_at_ifn = 9;
  t.ireturn = -1;
  t.quiet_flag = 1;
  t.fslack = 3.0;
  t.maxfn_flag = 1;
  t.quit_flag = 'Q';
  t.ctlc_on = 0;
  const fmm_control c(t);
  EXPECT_EQ(c.maxfn, 11);
  EXPECT_EQ(c.iprint, 12);
  EXPECT_EQ(c.crit, 0.5);
  EXPECT_EQ(c.imax, 13);
  EXPECT_EQ(c.dfn, -0.25);
  EXPECT_EQ(c.ifn, 14);
  EXPECT_EQ(c.iexit, 2);
  EXPECT_EQ(c.min_improve, 0.125);
  EXPECT_EQ(c.ialph, 1);
  EXPECT_EQ(c.ihflag, 1);
  EXPECT_EQ(c.ihang, 1);
  EXPECT_EQ(c.scroll_flag, 0);
  EXPECT_EQ(c.check_at_ifn, 9);
  EXPECT_EQ(c.ireturn, -1);
  EXPECT_EQ(c.quiet_flag, 0);
  EXPECT_EQ(c.fslack, 0.0);
  EXPECT_EQ(c.maxfn_flag, 0);
  EXPECT_EQ(c.quit_flag, 0);
  EXPECT_EQ(c.ctlc_on, 1);
}

TEST(Fmm, ConstructionSizesTheStateAndClearsTheInterruptFlag) {
  // Raised first, so that the zero found afterwards must come from the constructor.
  ctlc_flag = 1;
  fmm m(5);
  EXPECT_EQ(ctlc_flag, 0);
  EXPECT_EQ(m.fbest, 1e100);
  EXPECT_EQ(m.n, 5);
  EXPECT_EQ(m.hess_on_disk, 0);
  EXPECT_EQ(m.hess.size(), 5);
  // The lower triangle is packed row by row in one block of n(n+1)/2 elements, which puts the last
  // one at offset 14 for n = 5.
  EXPECT_EQ(&m.hess(5, 5) - m.hess.getminp(), 14);  // 15 doubles
  EXPECT_EQ(m.work.indexmin(), 1);
  EXPECT_EQ(m.work.indexmax(), 20);
  EXPECT_EQ(m.fhist.indexmax(), 10);
  // These vectors start at index 0, unlike work, and so hold n + 1 elements.
  for (const dvector* v : {&m.x_trial, &m.g_best, &m.x_hold, &m.g_hold}) {
    EXPECT_EQ(v->indexmin(), 0);
    EXPECT_EQ(v->indexmax(), 5);
  }
  EXPECT_EQ(report_of(m), default_report);

  fmm on_disk(5, 1);
  // With the Hessian kept on disk no matrix is allocated, and the store tests as empty.
  EXPECT_TRUE(!on_disk.hess);
  EXPECT_EQ(on_disk.hess_on_disk, 1);
}

TEST(Fmmq, ConstructionSizesItsVectors) {
  fmmq q(4);
  // Here the packed triangle is a plain vector: 4 * 5 / 2 = 10 elements.
  EXPECT_EQ(q.hess.indexmin(), 1);
  EXPECT_EQ(q.hess.indexmax(), 10);
  EXPECT_EQ(q.work.indexmax(), 16);
  EXPECT_EQ(q.min_improve, 1e-6);
  EXPECT_EQ(q.maxfn, 500);
  EXPECT_EQ(q.crit, 1e-4);
  EXPECT_EQ(q.mp, 1);
  EXPECT_EQ(q.lp, 2);
  EXPECT_EQ(q.n, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(q.scale(i), 1.0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(q.fhist(i), 0.0);
  EXPECT_EQ(q.x_trial.indexmax(), 4);
  EXPECT_EQ(q.gb.indexmax(), 4);
}

TEST(Dafsqrt, RootOfPositiveElseZero) {
  EXPECT_EQ(dafsqrt(6.25), 2.5);
  EXPECT_EQ(dafsqrt(0.0), 0.0);
  EXPECT_EQ(dafsqrt(-4.0), 0.0);
}

namespace {

// Counts objective calls across tests, so each test resets it before minimize.
int evaluations = 0;

// sum_i i (x_i - i)^2, recorded.
double weighted_squares(const dvar_vector& x) {
  ++evaluations;
  dvariable f;
  f = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    dvariable d;
    d = x(i) - static_cast<double>(i);
    f += static_cast<double>(i) * d * d;
  }
  // The returned double carries no derivatives; the gradient has to come from the operations
  // recorded on f.
  return value(f);
}

}  // namespace

TEST(FmmMinimize, ReachesTheMinimumOfARecordedFunction) {
  independent_variables x(1, 3);
  // From zero the objective is 1 + 8 + 27 = 36, with gradient (-2, -8, -18).
  x.initialize();
  fmm m(3);
  m.iprint = 0;
  evaluations = 0;
  const double f = m.minimize(x, weighted_squares);
  EXPECT_NEAR(f, 0.0, 1e-8);
  // Component i of the gradient is 2i(x_i - i), so once each is within the default crit of 1e-4,
  // x_i is off by at most 5e-5.
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x(i), i, 1e-4);
  EXPECT_EQ(m.ireturn, -1);
  EXPECT_GT(evaluations, 3);
}

TEST(FmmMinimize, ZeroGradientAtTheStartReturnsAfterOneEvaluation) {
  independent_variables x(1, 3);
  // Each difference is exactly zero here, so the value and gradient are too, and the result can be
  // compared without a tolerance.
  for (int i = 1; i <= 3; ++i) x(i) = i;
  fmm m(3);
  m.iprint = 0;
  evaluations = 0;
  EXPECT_EQ(m.minimize(x, weighted_squares), 0.0);
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(m.iter, 0);
}
