// The untransformed copies and counts, the phase-blind registry passes and
// the text stream of all parameter values. Small parameter classes of this
// file (a number, a penalised number, a vector, a matrix) stand in for the
// framework's own; each test starts from an empty registry.
#include <cmath>
#include <fstream>
#include <memory>
#include <new>
#include <quillet.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "../program/program_fixture.hpp"

namespace {

// The registry passes hand the place index down as a const reference, yet each object has to move
// it past its own places. The cast is defined behaviour only because the int behind the reference
// is itself not const.
int& mut(const int& i) { return const_cast<int&>(i); }

// The operations these tests do not reach do nothing.
class stub_param : public initial_params {
 public:
  void dev_correction(const dmatrix&, const int&) override {}
  void set_simulation_bounds(const dmatrix&, const int&) override {}
  void add_value(const dvector&, const int&) override {}
  void add_value(const dvector&, const dvector&, const int&, const double&, const dvector&) override {}
  void get_jacobian(const dvector&, const dvector&, const int&) override {}
  void sd_scale(const dvector&, const dvector&, const int&) override {}
  void sd_vscale(const dvar_vector&, const dvar_vector&, const int&) override {}
  void mc_scale(const dvector&, const dvector&, const int&) override {}
  void curv_scale(const dvector&, const dvector&, const int&) override {}
  void hess_scale(const dvector&, const dvector&, const int&) override {}
  void save_value() override {}
  void bsave_value() override {}
  const char* label() override { return "stub_param"; }
};

// Formatting, writing and reading all change a stream, so the const references of the save and
// restore overrides are cast back here and in the reader below.
std::ofstream& out(const std::ofstream& s) { return const_cast<std::ofstream&>(s); }
std::istream& in(const std::ifstream& s) { return const_cast<std::ifstream&>(s); }

// One place; set_value lowers pen by the fixed amount penalty.
class test_number : public stub_param {
 public:
  explicit test_number(double start = 0.0, double penalty = 0.0) : penalty(penalty) { v = start; }
  dvariable v;
  double penalty;

  // Takes the place ii points at and then moves ii on, so the next object starts where this one
  // stopped. The penalty is subtracted from the caller's running total, not assigned, which is
  // what lets the penalties of several objects add up.
  void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override {
    v = x(mut(ii)++);
    const_cast<dvariable&>(pen) -= penalty;
  }
  void set_value_inv(const dvector& x, const int& ii) override { const_cast<dvector&>(x)(mut(ii)++) = value(v); }
  void copy_value_to_vector(const dvector& y, const int& ii) override { ::copy_value_to_vector(v, y, ii); }
  void restore_value_from_vector(const dvector& y, const int& ii) override {
    ::restore_value_from_vector(v, y, ii);
  }
  // Must equal the number of steps the other overrides move ii by; otherwise the counts and the
  // places of the following objects no longer match.
  int size_count() override { return 1; }
  void save_value(const std::ofstream& s, int prec) override {
    out(s).precision(prec);
    out(s) << value(v) << '\n';
  }
  void restore_value(const std::ifstream& s) override { in(s) >> v; }
};

class test_vector : public stub_param {
 public:
  test_vector(int lb, int ub) { v.allocate(lb, ub); }
  dvar_vector v;

  // Uses one place per element in index order and leaves the penalty alone. With bounds 1 to 0 the
  // loop does not run and ii stays where it was.
  void set_value(const dvar_vector& x, const int& ii, const dvariable&) override {
    for (int i = v.indexmin(); i <= v.indexmax(); ++i) v(i) = x(mut(ii)++);
  }
  void set_value_inv(const dvector& x, const int& ii) override {
    for (int i = v.indexmin(); i <= v.indexmax(); ++i) const_cast<dvector&>(x)(mut(ii)++) = v.elem_value(i);
  }
  void copy_value_to_vector(const dvector& y, const int& ii) override { ::copy_value_to_vector(v, y, ii); }
  void restore_value_from_vector(const dvector& y, const int& ii) override {
    ::restore_value_from_vector(v, y, ii);
  }
  int size_count() override { return ::size_count(v); }
  void save_value(const std::ofstream& s, int prec) override {
    // The field is six wider than the precision, so precision 10 gives the width of 16 that the
    // round trip test measures.
    out(s).width(prec + 6);
    out(s).precision(prec);
    out(s) << v << '\n';
  }
  void restore_value(const std::ifstream& s) override { in(s) >> v; }
};

class test_matrix : public stub_param {
 public:
  test_matrix(int rl, int rh, int cl, int ch) { m.allocate(rl, rh, cl, ch); }
  dvar_matrix m;

  // Neither this nor the inverse below moves any value; they only step over the matrix's places so
  // that later objects would keep theirs. A test that sends a matrix through xinit_all or
  // reset_all and checks its elements needs real copies here.
  void set_value(const dvar_vector&, const int& ii, const dvariable&) override { mut(ii) += size_count(); }
  void set_value_inv(const dvector&, const int& ii) override { mut(ii) += size_count(); }
  void copy_value_to_vector(const dvector& y, const int& ii) override { ::copy_value_to_vector(m, y, ii); }
  void restore_value_from_vector(const dvector& y, const int& ii) override {
    ::restore_value_from_vector(m, y, ii);
  }
  int size_count() override { return ::size_count(m); }
  void save_value(const std::ofstream& s, int prec) override {
    out(s).width(prec + 6);
    out(s).precision(prec);
    out(s) << m << '\n';
  }
  void restore_value(const std::ifstream& s) override { in(s) >> m; }
};

// Element i becomes base + i, so the values depend on the vector's own bounds: base 0.125 on 0 to
// 2 gives 0.125, 1.125 and 2.125. The writes reach the caller's elements although the reference is
// const.
void fill(const dvar_vector& v, double base) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem_value(i) = base + i;
}

class RegistryWidePasses : public ::testing::Test {
 protected:
  // The registries are emptied before the test body allocates its objects, so counts and place
  // numbers start from nothing.
  void SetUp() override {
    program_test::reset_model_registries();
    gs = std::make_unique<gradient_structure>();
  }
  // The registered objects are locals of the test body and are already destroyed when this runs.
  // Setting the count to zero keeps later passes from visiting them.
  void TearDown() override { initial_params::num_initial_params = 0; }

  std::unique_ptr<gradient_structure> gs;
};

// Four objects with different phases go through one file. Restoring depends on order alone, as the
// file carries no names: each object reads on from where the one before it stopped.
TEST_F(RegistryWidePasses, SaveThenRestoreRoundTripsEveryObjectThroughANewStream) {
  test_number a(1.0 / 3.0);
  test_vector b(0, 2);
  test_matrix c(1, 2, 1, 3);
  test_number d(-2.5e7);
  fill(b.v, 0.125);
  fill(c.m(1), 10.0);
  fill(c.m(2), -20.0);
  a.allocate(1);
  b.allocate(-1);  // never estimated: saved all the same
  c.allocate(4);   // above the current phase
  d.allocate(1);
  {
    // The inner block closes the stream, so the whole text is in the file before it is opened for
    // reading.
    std::ofstream s("all.par");
    initial_params::save(s, 10);
  }
  std::ifstream text("all.par");
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);  // number, vector, two matrix rows, number
  EXPECT_EQ(lines[1].size(), 3u * 17u);  // three elements, each a blank and width 16

  const double want_a = value(a.v), want_d = value(d.v);
  // Every value is overwritten first, so a restore that skipped an object would show up in the
  // checks below.
  a.v = 0.0;
  d.v = 0.0;
  fill(b.v, 100.0);
  fill(c.m(1), 100.0);
  fill(c.m(2), 100.0);
  std::ifstream s("all.par");
  initial_params::restore(s);
  EXPECT_FALSE(s.fail());
  // One third written with 10 significant digits is off by about 3.3e-11, hence the tolerance of
  // 1e-10. The other values have short decimal forms and must come back exactly.
  EXPECT_NEAR(value(a.v), want_a, 1e-10);
  EXPECT_DOUBLE_EQ(value(d.v), want_d);
  for (int i = 0; i <= 2; ++i) EXPECT_DOUBLE_EQ(b.v.elem_value(i), 0.125 + i);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_DOUBLE_EQ(c.m(1).elem_value(j), 10.0 + j);
    EXPECT_DOUBLE_EQ(c.m(2).elem_value(j), -20.0 + j);
  }
}

// The number takes 4.5, the vector takes 7 and 8, and its third read meets the end of the file.
// The stream is left failed for the caller to test, the run goes on, and what was read before the
// failure is kept.
TEST_F(RegistryWidePasses, RestoreFromAShortStreamLeavesItFailed) {
  test_number a(1.0);
  test_vector b(1, 3);
  a.allocate(1);
  b.allocate(1);
  {
    std::ofstream s("short.par");
    s << "4.5\n7 8\n";
  }
  std::ifstream s("short.par");
  initial_params::restore(s);
  EXPECT_TRUE(s.fail());
  EXPECT_DOUBLE_EQ(value(a.v), 4.5);
  EXPECT_DOUBLE_EQ(b.v.elem_value(1), 7.0);
  EXPECT_DOUBLE_EQ(b.v.elem_value(2), 8.0);
}

// Only the vector is active at the start, which gives 4. The phase-blind count adds the number
// with phase -1 and the matrix of phase 3, whose 2 rows of columns 0 to 2 hold 6 elements: 1 + 4 +
// 6 = 11.
TEST_F(RegistryWidePasses, NvarcalcAllCountsEveryObjectWhateverItsPhase) {
  test_number a;
  test_vector b(1, 4);
  test_matrix c(1, 2, 0, 2);
  a.allocate(-1);
  b.allocate(1);
  c.allocate(3);
  EXPECT_EQ(initial_params::nvarcalc(), 4);
  EXPECT_EQ(initial_params::nvarcalc_all(), 1 + 4 + 6);
}

// Places follow the order of allocation: a has place 1, b places 2 and 3, c place 4. Only c is in
// phase 1, yet all three values must make the trip out and back.
TEST_F(RegistryWidePasses, XinitAllThenResetAllGivesEveryObjectItsValueBack) {
  test_number a(1.5);
  test_vector b(1, 2);
  test_number c(-4.0);
  fill(b.v, 2.0);
  a.allocate(-1);
  b.allocate(2);
  c.allocate(1);
  const int n = initial_params::nvarcalc_all();
  ASSERT_EQ(n, 4);
  dvector y(1, n);
  y = 0.0;
  initial_params::xinit_all(y);
  // xinit_all must leave the active flags as they are; a sum other than 0 means that it switched
  // an object on.
  EXPECT_EQ(a.active_flag + b.active_flag + c.active_flag, 0);
  EXPECT_DOUBLE_EQ(y(1), 1.5);
  EXPECT_DOUBLE_EQ(y(2), 3.0);
  EXPECT_DOUBLE_EQ(y(3), 4.0);
  EXPECT_DOUBLE_EQ(y(4), -4.0);

  // The objects are cleared while y keeps the copies, so the values checked below can only come
  // from reset_all.
  a.v = 0.0;
  fill(b.v, 0.0);
  c.v = 0.0;
  dvar_vector x(y);
  dvector pen(1, n);
  pen = 0.0;
  initial_params::reset_all(x, pen);
  EXPECT_DOUBLE_EQ(value(a.v), 1.5);
  EXPECT_DOUBLE_EQ(b.v.elem_value(1), 3.0);
  EXPECT_DOUBLE_EQ(b.v.elem_value(2), 4.0);
  EXPECT_DOUBLE_EQ(value(c.v), -4.0);
}

// The penalties lower p: after the first object p = -a, after the second -(a + b).
TEST_F(RegistryWidePasses, ResetAllStoresAndSumsTheRunningPenaltyTotals) {
  // Worked through: the running total is -0.25 after a, -2.25 after b and still -2.25 after c,
  // which charges nothing. The inactive b takes part too, because this pass ignores phases.
  const double pa = 0.25, pb = 2.0;
  test_number a(0.0, pa);
  test_number b(0.0, pb);
  test_vector c(1, 2);
  a.allocate(1);
  b.allocate(-1);
  c.allocate(1);
  dvector y(1, 4);
  y = 1.0;
  dvar_vector x(y);
  dvector pen(1, 4);
  // The value 99 marks entries that the pass does not write. The vector c covers places 3 and 4,
  // and only the last of them receives the running total, so entry 3 must still read 99.
  pen = 99.0;
  const dvariable total = initial_params::reset_all(x, pen);
  EXPECT_DOUBLE_EQ(pen(1), -pa);
  EXPECT_DOUBLE_EQ(pen(2), -(pa + pb));
  EXPECT_DOUBLE_EQ(pen(3), 99.0);
  EXPECT_DOUBLE_EQ(pen(4), -(pa + pb));
  // The result adds up the running totals after each object, not the penalties themselves: 0.25 +
  // 2.25 + 2.25 = 4.75, negated. The first penalty therefore counts three times and the second
  // twice.
  EXPECT_DOUBLE_EQ(value(total), -(3 * pa + 2 * pb));
}

// An empty object first takes no place and writes no pen entry below the first.
TEST_F(RegistryWidePasses, ResetAllSkipsThePenaltyStoreOfAnObjectWithoutPlaces) {
  // An upper bound below the lower one gives a vector without elements. The index is still 1 after
  // it, so storing at the place before the index would write entry 0, outside pen's range of 1 to
  // 1.
  test_vector empty(1, 0);
  test_number a(0.0, 1.0);
  empty.allocate(1);
  a.allocate(1);
  dvector y(1, 1);
  y = 3.0;
  dvar_vector x(y);
  dvector pen(1, 1);
  pen = 0.0;
  const dvariable total = initial_params::reset_all(x, pen);
  EXPECT_DOUBLE_EQ(pen(1), -1.0);
  EXPECT_DOUBLE_EQ(value(total), -1.0);
  EXPECT_DOUBLE_EQ(value(a.v), 3.0);
}

// The vector and the matrix, with phases 1 and 0, are active and share 4 places. The objects with
// phases -1 and 2 are passed over without leaving gaps, so the matrix follows directly on the
// vector.
TEST_F(RegistryWidePasses, CopyAndRestoreAllValuesVisitOnlyObjectsActiveInThePhase) {
  test_number never(7.0);
  test_vector b(1, 2);
  test_number later(8.0);
  test_matrix c(1, 2, 1, 1);
  fill(b.v, 0.5);
  fill(c.m(1), 10.0);
  fill(c.m(2), 20.0);
  never.allocate(-1);
  b.allocate(1);
  later.allocate(2);
  c.allocate(0);
  const int n = initial_params::nvarcalc();
  ASSERT_EQ(n, 4);
  dvector y(1, n);
  y = 0.0;
  int ii = 1;
  initial_params::copy_all_values(y, ii);
  // The index ends one past the last place used: 1 + 2 + 2 = 5.
  EXPECT_EQ(ii, 5);
  EXPECT_DOUBLE_EQ(y(1), 1.5);
  EXPECT_DOUBLE_EQ(y(2), 2.5);
  EXPECT_DOUBLE_EQ(y(3), 11.0);
  EXPECT_DOUBLE_EQ(y(4), 21.0);

  never.v = 0.0;
  later.v = 0.0;
  fill(b.v, 100.0);
  fill(c.m(1), 100.0);
  fill(c.m(2), 100.0);
  ii = 1;
  initial_params::restore_all_values(y, ii);
  EXPECT_EQ(ii, 5);
  EXPECT_DOUBLE_EQ(b.v.elem_value(1), 1.5);
  EXPECT_DOUBLE_EQ(b.v.elem_value(2), 2.5);
  EXPECT_DOUBLE_EQ(c.m(1).elem_value(1), 11.0);
  EXPECT_DOUBLE_EQ(c.m(2).elem_value(1), 21.0);
  // The skipped objects keep the zeros set above rather than going back to 7 and 8, which shows
  // that the restore does not touch them.
  EXPECT_DOUBLE_EQ(value(never.v), 0.0);
  EXPECT_DOUBLE_EQ(value(later.v), 0.0);
}

#ifdef MORVIL_SAFE_BUILD
// The vector needs three places and y has two, so the third write meets the index check. The test
// relies on that check and is built only with MORVIL_SAFE_BUILD.
TEST_F(RegistryWidePasses, CopyAllValuesIntoATooShortVectorStops) {
  test_vector b(1, 3);
  b.allocate(1);
  dvector y(1, 2);
  int ii = 1;
  EXPECT_FATAL(initial_params::copy_all_values(y, ii), 1,
               "array bound exceeded -- index too high in dvector::operator()\n index value is 3 indexmax() is 2\n");
}
#endif

// ---- the free functions ----

class CopyAndCount : public ::testing::Test {
 protected:
  gradient_structure gs;
};

// Here ii is the last place already used, so a copy from the start begins with 0. The other copy
// functions in these tests take ii as the next free place and begin with 1; mixing the two
// conventions shifts every value by one.
TEST_F(CopyAndCount, CopyValueFromVectorIncrementsBeforeReading) {
  dvector y(1, 3);
  y(1) = 10.0;
  y(2) = 20.0;
  y(3) = 30.0;
  double x = 0.0;
  int ii = 0;
  copy_value_from_vector(x, y, ii);
  EXPECT_EQ(ii, 1);
  EXPECT_DOUBLE_EQ(x, 10.0);
  copy_value_from_vector(x, y, ii);
  EXPECT_EQ(ii, 2);
  EXPECT_DOUBLE_EQ(x, 20.0);

  dmatrix m(1, 2, 0, 0);
  // Place 1 counts as used, so the two one-element rows read y(2) and y(3), and ii ends on 3, the
  // last place read.
  ii = 1;
  copy_value_from_vector(m, y, ii);
  EXPECT_EQ(ii, 3);
  EXPECT_DOUBLE_EQ(m(1, 0), 20.0);
  EXPECT_DOUBLE_EQ(m(2, 0), 30.0);
}

// Row 2 is never allocated. The plain count is 4 + 2 = 6. The partial count replaces the length of
// each allocated row by the given 3, so it is 2 * 3 = 6 as well, although row 3 holds only two
// elements.
TEST_F(CopyAndCount, UnallocatedRowsAreSkippedByCopiesAndCounts) {
  dvar_matrix m(1, 3);
  m(1).allocate(1, 4);
  m(3).allocate(2, 3);
  fill(m(1), 0.0);
  fill(m(3), 10.0);
  EXPECT_EQ(size_count(m), 6);
  EXPECT_EQ(size_count_partial(m, 3), 6);

  dvector y(1, 6);
  int ii = 1;
  copy_value_to_vector(m, y, ii);
  EXPECT_EQ(ii, 7);
  // Row 1 fills places 1 to 4 and row 3 follows at once with 12 and 13, since its elements are 10
  // + 2 and 10 + 3.
  const double want[] = {1, 2, 3, 4, 12, 13};
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(y(i), want[i - 1]) << i;

  // Doubling the copy makes a restored value differ from the one already there, so the checks of 8
  // and 24 prove that the restore wrote.
  y *= 2.0;
  ii = 1;
  restore_value_from_vector(m, y, ii);
  EXPECT_EQ(ii, 7);
  EXPECT_DOUBLE_EQ(m(1).elem_value(4), 8.0);
  EXPECT_DOUBLE_EQ(m(3).elem_value(2), 24.0);
}

TEST_F(CopyAndCount, RestoreIsRecorded) {
  dvar_vector v(1, 2);
  fill(v, 0.0);
  dvector y(1, 2);
  y(1) = 5.0;
  y(2) = 6.0;
  // The position is taken after fill, so the difference counts only what the restore adds: one
  // entry per element, 2 in all. Without these entries the sweep would not know that the elements
  // were overwritten.
  grad_stack_entry* const before = gradient_structure::GRAD_STACK1->ptr;
  int ii = 1;
  restore_value_from_vector(v, y, ii);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr - before, 2);
  EXPECT_DOUBLE_EQ(v.elem_value(2), 6.0);
}

// Unallocated containers must be countable without touching their missing storage. The partial
// count of a plain dvector is the exception to zero: it returns the given size, 4, even when
// nothing is allocated.
TEST_F(CopyAndCount, UnallocatedContainersCountZero) {
  EXPECT_EQ(size_count(dvar_vector()), 0);
  EXPECT_EQ(size_count(dvar_matrix()), 0);
  EXPECT_EQ(size_count(dvar3_array()), 0);
  EXPECT_EQ(size_count(dvar4_array()), 0);
  EXPECT_EQ(size_count(d3_array()), 0);
  EXPECT_EQ(size_count(d4_array()), 0);
  EXPECT_EQ(size_count_partial(dvar_vector(), 4), 0);
  EXPECT_EQ(size_count_partial(dvar_matrix(), 4), 0);
  EXPECT_EQ(size_count_partial(dvar3_array(), 4), 0);
  EXPECT_EQ(size_count_partial(dvector(), 4), 4);
}

// The full counts are products of the extents, 2 * 3 * 2 = 12 and 2 * 2 * 3 * 2 = 24. The partial
// ones put the given 5 in place of the last extent: 2 * 3 * 5 = 30, and 3 * 5 = 15 for the matrix.
TEST_F(CopyAndCount, HigherArraysCountEveryElement) {
  d3_array a(1, 2, 1, 3, 0, 1);
  d4_array b(0, 1, 1, 2, 1, 3, 0, 1);
  dvar3_array c(1, 2, 1, 3, 0, 1);
  dvar4_array d(0, 1, 1, 2, 1, 3, 0, 1);
  EXPECT_EQ(size_count(a), 12);
  EXPECT_EQ(size_count(b), 24);
  EXPECT_EQ(size_count(d), 24);
  EXPECT_EQ(size_count_partial(a, 5), 30);
  EXPECT_EQ(size_count_partial(c, 5), 30);
  EXPECT_EQ(size_count_partial(dmatrix(1, 3, 1, 1), 5), 15);

  // Only the movement of the index is checked here: twelve elements take it from 1 to 13 in both
  // directions.
  dvector y(1, 12);
  int ii = 1;
  copy_value_to_vector(c, y, ii);
  EXPECT_EQ(ii, 13);
  ii = 1;
  restore_value_from_vector(c, y, ii);
  EXPECT_EQ(ii, 13);
}

}  // namespace
