// Shared elements: the groups of a vector or matrix parameter become the
// parameter's entries in the flat vector, numbered afresh in every phase,
// through the registry's passes. Small vector and matrix parameter classes of
// this file route the four shared operations to the vector and matrix forms.
#include <memory>
#include <new>
#include <quillet.hpp>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "../program/program_fixture.hpp"

namespace {

// Stubs every operation that does not concern sharing, so the two small parameter classes built on
// it hold only their elements and the four shared operations. The tests give such an object group
// and start-phase flags through setshare, then let the registry count entries with nvarcalc, fill
// elements with reset and read them back with xinit. The share_flags object made by setshare
// carries the numbering between these calls, so setshare has to come before the other three
// operations. The fixture clears the registries and creates the gradient engine before variables
// are made.
class shared_test_base : public initial_params {
 public:
  void set_value(const dvar_vector&, const int&, const dvariable&) override {}
  void set_value_inv(const dvector&, const int&) override {}
  // Zero here keeps the plain count out of the totals: when a test sees nvarcalc return 3, the 3
  // came from shared_size_count.
  int size_count() override { return 0; }
  void dev_correction(const dmatrix&, const int&) override {}
  void set_simulation_bounds(const dmatrix&, const int&) override {}
  void add_value(const dvector&, const int&) override {}
  void add_value(const dvector&, const dvector&, const int&, const double&, const dvector&) override {}
  void get_jacobian(const dvector&, const dvector&, const int&) override {}
  void copy_value_to_vector(const dvector&, const int&) override {}
  void restore_value_from_vector(const dvector&, const int&) override {}
  void sd_scale(const dvector&, const dvector&, const int&) override {}
  void sd_vscale(const dvar_vector&, const dvar_vector&, const int&) override {}
  void mc_scale(const dvector&, const dvector&, const int&) override {}
  void curv_scale(const dvector&, const dvector&, const int&) override {}
  void hess_scale(const dvector&, const dvector&, const int&) override {}
  void save_value() override {}
  void bsave_value() override {}
  void save_value(const std::ofstream&, int) override {}
  const char* label() override { return "shared_test"; }
  void restore_value(const std::ifstream&) override {}
};

// Elements start at -1 so a test sees which ones a transfer set.
class shared_vector : public shared_test_base {
 public:
  shared_vector(int lb, int ub) : v(lb, ub) {
    for (int j = lb; j <= ub; ++j) v(j) = -1.0;
  }
  dvar_vector v;
  void setshare(const index_type& sf, const index_type& af) override { setshare_vector(*this, sf, af); }
  int shared_size_count() override { return shared_size_count_vector(*share_flags); }
  // ii is advanced by the helper although it is passed by const reference: starting at 1 with
  // three active groups it ends at 4, where the next parameter's entries would begin.
  void shared_set_value(const dvar_vector& x, const int& ii, const dvariable&) override {
    shared_set_value_vector(*share_flags, v, x, ii);
  }
  void shared_set_value_inv(const dvector& x, const int& ii) override {
    shared_set_value_inv_vector(*share_flags, v, x, ii);
  }
};

// Bounded when minb < maxb.
class shared_matrix : public shared_test_base {
 public:
  shared_matrix(int rl, int rh, int cl, int ch, double minb = 0, double maxb = 0)
      : m(rl, rh, cl, ch), minb(minb), maxb(maxb) {
    for (int i = rl; i <= rh; ++i)
      for (int j = cl; j <= ch; ++j) m(i, j) = -1.0;
  }
  dvar_matrix m;
  // The default bounds are both 0, which makes bounded() false, so a matrix built without bounds
  // copies flat values unchanged.
  double minb, maxb;
  bool bounded() const { return minb < maxb; }
  // The row range goes along so that flags with a different number of rows can be refused.
  void setshare(const index_type& sf, const index_type& af) override {
    setshare_matrix(*this, m.rowmin(), m.rowmax(), sf, af);
  }
  int shared_size_count() override { return shared_size_count_matrix(*share_flags); }
  // Only the bounded branch hands pen on; a plain copy adds no penalty. The inverse below must
  // branch on the same test, or values would come back on the wrong scale.
  void shared_set_value(const dvar_vector& x, const int& ii, const dvariable& pen) override {
    if (bounded())
      shared_set_value_matrix(*share_flags, m, x, ii, minb, maxb, pen);
    else
      shared_set_value_matrix(*share_flags, m, x, ii);
  }
  void shared_set_value_inv(const dvector& x, const int& ii) override {
    if (bounded())
      shared_set_value_inv_matrix(*share_flags, m, x, ii, minb, maxb);
    else
      shared_set_value_inv_matrix(*share_flags, m, x, ii);
  }
};

// The result runs from lb to lb + size - 1, so four values from 2 occupy indices 2..5.
ivector ints(int lb, std::vector<int> v) {
  ivector out(lb, lb + static_cast<int>(v.size()) - 1);
  for (size_t k = 0; k < v.size(); ++k) out(lb + static_cast<int>(k)) = v[k];
  return out;
}

// The width is taken from the first row, so there must be at least one row and the others must be
// as long.
imatrix ints2(std::vector<std::vector<int>> rows) {
  const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(rows[0].size());
  imatrix out(1, nr, 1, nc);
  for (int i = 1; i <= nr; ++i)
    for (int j = 1; j <= nc; ++j) out(i, j) = rows[i - 1][j - 1];
  return out;
}

// The lower index is dropped, so a vector on 2..4 can be compared with a plain three-element list.
std::vector<double> values(const dvar_vector& v) {
  std::vector<double> out;
  for (int j = v.indexmin(); j <= v.indexmax(); ++j) out.push_back(v.elem_value(j));
  return out;
}

// Flat vector 10, 20, 30, ... from index 1.
dvar_vector tens(int n) {
  dvar_vector x(1, n);
  for (int i = 1; i <= n; ++i) x(i) = 10.0 * i;
  return x;
}

class SharedParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    program_test::reset_model_registries();
    gs = std::make_unique<gradient_structure>();
  }
  // Parameters are locals of the test body and are normally gone by now, so the count is zeroed to
  // keep the registry from reaching them.
  void TearDown() override { initial_params::num_initial_params = 0; }
  std::unique_ptr<gradient_structure> gs;
};
using SharedParametersDeathTest = SharedParameters;

struct vector_case {
  const char* name;
  // Position k in both lists describes element 2 + k. A start of 0 means the group never becomes
  // active.
  std::vector<int> groups, starts;
  int phase;
  int maxshare;
  // Expected entry number of each element in this phase, 0 while its group is inactive. Groups 1,
  // 2, 3 with starts 1, 2, 1 give 1, 0, 2 in phase 1, because active groups are numbered without
  // gaps.
  std::vector<int> sflags;
  std::vector<double> after;  // element values after reset from 10, 20, 30, ...
};

TEST_F(SharedParameters, VectorGroupsBecomeOneEntryEachInTheirPhases) {
  const std::vector<vector_case> cases = {
      {"one group of two", {1, 1, 2, 3}, {1, 1, 1, 1}, 1, 3, {1, 1, 2, 3}, {10, 10, 20, 30}},
      {"middle group later, phase 1", {1, 2, 3}, {1, 2, 1}, 1, 2, {1, 0, 2}, {10, -1, 20}},
      {"middle group later, phase 2", {1, 2, 3}, {1, 2, 1}, 2, 3, {1, 2, 3}, {10, 20, 30}},
      {"never estimated", {1, 2, 3}, {1, 0, 1}, 3, 2, {1, 0, 2}, {10, -1, 20}},
      {"all inactive", {1, 2}, {2, 2}, 1, 0, {0, 0}, {-1, -1}},
      {"numbers from 5", {5, 5, 6}, {1, 1, 1}, 1, 2, {1, 1, 2}, {10, 10, 20}},
      {"gap in the numbers", {1, 3, 3}, {1, 1, 1}, 1, 2, {1, 2, 2}, {10, 20, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp builds the new engine before the assignment would release the old one, so the old one
    // has to go first.
    gs.reset();  // one engine at a time
    SetUp();
    initial_params::current_phase = c.phase;
    // Indices begin at 2, so code that assumed a lower bound of 1 would show up.
    shared_vector p(2, 1 + static_cast<int>(c.groups.size()));
    p.allocate(1);
    p.setshare(index_type(ints(2, c.groups)), index_type(ints(2, c.starts)));
    EXPECT_EQ(initial_params::nvarcalc(), c.maxshare);
    for (size_t k = 0; k < c.sflags.size(); ++k)
      EXPECT_EQ((*p.share_flags->get_shareflags())(2 + static_cast<int>(k)).integer(), c.sflags[k]);
    // The flat vector has one entry more than needed. It therefore exists even when no group is
    // active, and a transfer that ran too far would bring in the extra value.
    initial_params::reset(tens(c.maxshare + 1));
    EXPECT_EQ(values(p.v), c.after);

    // This direct call checks only how far the index moves; it overwrites the elements, so it
    // follows the value check.
    int ii = 1;
    dvar_vector x(1, c.maxshare + 1);
    p.shared_set_value(x, ii, dvariable());
    EXPECT_EQ(ii, 1 + c.maxshare);
    TearDown();
  }
}

TEST_F(SharedParameters, RegistryRemapsWhenThePhaseChanges) {
  shared_vector p(1, 3);
  p.allocate(1);
  p.setshare(index_type(ints(1, {1, 2, 3})), index_type(ints(1, {1, 2, 1})));
  EXPECT_EQ(initial_params::nvarcalc(), 2);
  initial_params::reset(tens(2));
  EXPECT_EQ(values(p.v), (std::vector<double>{10, -1, 20}));
  dvector back(1, 2);
  initial_params::xinit(back);
  EXPECT_EQ(back(1), 10.0);
  EXPECT_EQ(back(2), 20.0);

  initial_params::current_phase = 2;
  // Group 2 joins in phase 2 and takes entry 2, which moves group 3 from entry 2 to entry 3. The
  // flat vector passed to reset must have the new length.
  EXPECT_EQ(initial_params::nvarcalc(), 3);
  initial_params::reset(tens(3));
  EXPECT_EQ(values(p.v), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ((*p.share_flags->get_invflags())(3).integer(), 3);
}

TEST_F(SharedParameters, MatrixGroupsCarryTheirElementListsAndRepresentatives) {
  shared_matrix p(1, 2, 1, 3);
  p.allocate(1);
  // Setting shares on a matrix prints its mapping, so the output is captured. The opening text is
  // the same for the 1 by 2 matrix in the next test.
  testing::internal::CaptureStdout();
  p.setshare(index_type(ints2({{1, 2, 2}, {3, 1, 4}})), index_type(ints2({{1, 1, 1}, {2, 1, 1}})));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.substr(0, 4), "2 2\n");
  shareinfo& s = *p.share_flags;
  ASSERT_EQ(s.get_maxshare(), 3);
  // Group 3 waits for phase 2, so group 4 is the third entry.
  const imatrix expect_s = ints2({{1, 2, 2}, {0, 1, 3}});
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ((*s.get_shareflags())(i)(j).integer(), expect_s(i, j));
  // Group 1 has two member cells, (1,1) and (2,2). The next two checks read the row and the column
  // of the second one.
  EXPECT_EQ(s.get_bmap()(1).rowmax(), 2);
  EXPECT_EQ(s.get_bmap()(1, 2, 1), 2);
  EXPECT_EQ(s.get_bmap()(1, 2, 2), 2);
  EXPECT_EQ((*s.get_invflags())(2)(2).integer(), 2);

  initial_params::reset(tens(3));
  // The two cells of group 2 share entry 2, while (2,1) keeps its starting -1 because group 3 is
  // not active yet.
  EXPECT_EQ(values(p.m(1)), (std::vector<double>{10, 20, 20}));
  EXPECT_EQ(values(p.m(2)), (std::vector<double>{-1, 10, 30}));
  p.m(1, 3) = 25.0;  // the representative of group 2 is (1, 2), not (1, 3)
  dvector back(1, 3);
  initial_params::xinit(back);
  EXPECT_EQ(back(2), 20.0);
  EXPECT_EQ(back(3), 30.0);
}

TEST_F(SharedParameters, MatrixMappingIsPrintedOncePerPhase) {
  shared_matrix p(1, 1, 1, 2);
  p.allocate(1);
  testing::internal::CaptureStdout();
  p.setshare(index_type(ints2({{1, 1}})), index_type(ints2({{1, 1}})));
  EXPECT_EQ(p.shared_size_count(), 1);
  EXPECT_EQ(p.shared_size_count(), 1);
  const std::string once = testing::internal::GetCapturedStdout();
  initial_params::current_phase = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(p.shared_size_count(), 1);
  EXPECT_EQ(p.shared_size_count(), 1);
  const std::string again = testing::internal::GetCapturedStdout();
  // The first capture holds the opening line and one mapping, though two counts followed setshare.
  // In phase 2 the first count prints the mapping again and the second is silent.
  EXPECT_EQ(once, "2 2\n" + again);
}

TEST_F(SharedParameters, BoundedMatrixMapsThroughTheBoundsWithPenalty) {
  shared_matrix p(1, 1, 1, 2, 0.0, 4.0);
  p.allocate(1);
  testing::internal::CaptureStdout();
  p.setshare(index_type(ints2({{7, 7}})), index_type(ints2({{1, 1}})));
  testing::internal::GetCapturedStdout();
  dvar_vector x(1, 1);
  x(1) = 0.3;
  const dvariable pen = initial_params::reset(x);
  // The expected value comes from the same bound transform: 0.3 on bounds 0 and 4 gives about
  // 2.908, and both cells must hold it.
  const double v = value(boundp(dvariable(0.3), 0.0, 4.0, dvariable(0.0)));
  EXPECT_DOUBLE_EQ(p.m.elem_value(1, 1), v);
  EXPECT_DOUBLE_EQ(p.m.elem_value(1, 2), v);
  // A nonzero result shows that the penalty added during the shared transfer reaches the caller of
  // reset.
  EXPECT_NE(value(pen), 0.0);
  dvector back(1, 1);
  initial_params::xinit(back);
  // The inverse transform is computed in floating point, so the flat value returns only to within
  // a tolerance.
  EXPECT_NEAR(back(1), 0.3, 1e-9);
}

TEST_F(SharedParametersDeathTest, BadShapesAndGroupsStopWithTheirMessages) {
  // A vector accepts flags of one dimension only, so even a single-row matrix of flags is refused.
  shared_vector v(1, 2);
  EXPECT_FATAL_STDOUT(v.setshare(index_type(ints2({{1, 2}})), index_type(ints2({{1, 1}}))), 1,
                      " Error dim too high\n");
  shared_matrix m(1, 2, 1, 2);
  i3_array cube(1, 1, 1, 1, 1, 1);
  cube.initialize();
  EXPECT_FATAL(m.setshare(index_type(cube), index_type(cube)), 1, "Error\n");
  // One row of flags cannot describe a matrix with two rows.
  EXPECT_FATAL(m.setshare(index_type(ints2({{1, 2}})), index_type(ints2({{1, 1}}))), 1,
               "sanity error\n");
  // Cells of one group must start in the same phase. Here (1,1) and (2,1) are both in group 1 but
  // start in phases 1 and 2, and the message names the second cell.
  EXPECT_FATAL(
      m.setshare(index_type(ints2({{1, 2}, {1, 3}})), index_type(ints2({{1, 1}, {2, 1}}))), 1,
      "Sanity error in grouping/active flags\nfor indices (2,1)\n");
}

}  // namespace
