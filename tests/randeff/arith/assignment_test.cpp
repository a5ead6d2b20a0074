// Assignment and compound assignment of df1b2variables: values and first
// derivatives while recording, the records they append, and the bar,
// bar-tilde and tilde parts the three passes give, checked against parts
// computed by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "three_passes.hpp"
#include "engine/unit_pool.hpp"

namespace {

const std::vector<double> x0{1.5, -2.0, 0.25};

// The seeds of one run: bar-tilde and dot-bar-tilde parts of the independent
// variables, tilde values of the function.
const three_pass_seeds seeds{{{1.0, 0.5, -1.0}, {2.0, 0.0, 0.25}, {-3.0, 1.0, 4.0}},
                             {{0.5, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, 2.0}},
                             0.75,
                             {1.0, -2.0, 3.0}};

// A function built of assignments, its value and gradient c at x0. Every
// such function is linear, f = c . x, so by hand: the Hessian rows (u_bar)
// are 0, u_dot_bar of x_i is c_i in every slot, f's bar-tilde parts are
// sum_i c_i times the seeds of x_i, and pass 3 gives x_i c_i times the
// function's tilde seeds; the independents keep their seeds.
struct linear_case {
  const char* name;
  df1b2_function f;
  double value;
  std::vector<double> c;
  int records;
  // The blocks pass 1 saves on list2: one for each "GV".
  int bar_blocks = 1;
};

const std::vector<linear_case> cases{
    {"z = x1",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       return z;
     },
     1.5, {1, 0, 0}, 3},  // AZ, YS, GV
    {"z = x1; z += x2; z -= x1",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       z += x(2);
       z -= x(1);
       return z;
     },
     -2.0, {0, 1, 0}, 5},
    {"z = x1; z += x2; z += x3",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       z += x(2);
       z += x(3);
       return z;
     },
     -0.25, {1, 1, 1}, 5},
    {"z = x1; z -= x2; z -= x2",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       z -= x(2);
       z -= x(2);
       return z;
     },
     5.5, {1, -2, 0}, 5},
    {"z = x1; z += x2; z += z",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       z += x(2);
       z += z;
       return z;
     },
     -1.0, {2, 2, 0}, 5},
    {"z = x1; z -= z; z += x3",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       const df1b2variable& same = z;
       z -= same;
       z += x(3);
       return z;
     },
     0.25, {0, 0, 1}, 5},
    {"z = x1; z = x2; z += x3 (assigned twice)",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = x(1);
       z = x(2);
       z += x(3);
       return z;
     },
     -1.75, {0, 1, 1}, 6, 2},
    {"z = 3.0; z += x1; z -= x3",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       z = 3.0;  // YS and AZ: a new start
       z += x(1);
       z -= x(3);
       return z;
     },
     4.25, {1, 0, -1}, 5, 0},
    {"w = z = x1 + x2 (chained, a second variable)",
     [](const init_df1b2vector& x) {
       df1b2variable z;
       df1b2variable w;
       z = x(1);
       z += x(2);
       w = z;
       w += x(3);
       return w;
     },
     -0.25, {1, 1, 1}, 8, 2},
    {"f = a, a freed; s in a's block, f += s",
     [](const init_df1b2vector& x) {
       df1b2variable f;
       {
         df1b2variable a;
         a = x(1);
         f = a;
       }
       // s takes a's block, which pass 1 must hand back to a's life with no
       // adjoint of s's left in it.
       df1b2variable s(0.0);
       s += x(2);
       f += s;
       return f;
     },
     -0.5, {1, 1, 0}, 9, 2},
};

void expect_parts(const three_pass_result& r, const linear_case& c) {
  const std::size_t n = x0.size();
  EXPECT_EQ(r.records, c.records);
  EXPECT_DOUBLE_EQ(r.f.u, c.value);
  for (std::size_t k = 0; k < n; ++k) {
    double bar_tilde = 0.0;
    double dot_bar_tilde = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      bar_tilde += c.c[i] * seeds.bar_tilde[i][k];
      dot_bar_tilde += c.c[i] * seeds.dot_bar_tilde[i][k];
    }
    EXPECT_DOUBLE_EQ(r.f.u_dot[k], c.c[k]) << "slot " << k;
    EXPECT_DOUBLE_EQ(r.f.u_bar_tilde[k], bar_tilde) << "slot " << k;
    EXPECT_DOUBLE_EQ(r.f.u_dot_bar_tilde[k], dot_bar_tilde) << "slot " << k;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const df1b2_parts& p = r.x[i];
    EXPECT_DOUBLE_EQ(p.u, x0[i]);
    EXPECT_DOUBLE_EQ(p.u_tilde, c.c[i] * seeds.tilde) << "x" << i + 1;
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_DOUBLE_EQ(p.u_dot[k], i == k ? 1.0 : 0.0);
      EXPECT_DOUBLE_EQ(p.u_bar[k], 0.0) << "x" << i + 1 << " slot " << k;
      EXPECT_DOUBLE_EQ(p.u_dot_bar[k], c.c[i]) << "x" << i + 1 << " slot " << k;
      EXPECT_DOUBLE_EQ(p.u_bar_tilde[k], seeds.bar_tilde[i][k]);
      EXPECT_DOUBLE_EQ(p.u_dot_bar_tilde[k], seeds.dot_bar_tilde[i][k]);
      EXPECT_DOUBLE_EQ(p.u_dot_tilde[k], c.c[i] * seeds.dot_tilde[k]) << "x" << i + 1 << " slot " << k;
    }
  }
}

}  // namespace

TEST(AssignmentRecords, ThreePassesGiveTheHandComputedParts) {
  for (const linear_case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_parts(run_three_passes(x0, c.f, seeds), c);
  }
}

TEST(AssignmentRecords, ThreePassesGiveTheSamePartsWhenEveryListSpills) {
  for (const linear_case& c : cases) {
    SCOPED_TRACE(c.name);
    // On a tape that reuses freed blocks every start saves an earlier life.
    const auto reusing = [&](const init_df1b2vector& x) {
      f1b2gradlist->blocks_reused = 1;
      return c.f(x);
    };
    const three_pass_result r = run_three_passes(x0, reusing, seeds, spilling_tape_sizes());
    expect_parts(r, c);
    // With three or more records the record lists and list3 and nlist3
    // write at least one block; list2's data area takes one block of bar
    // parts and nlist2 one entry, so each writes once it is given more.
    if (c.records >= 5) {
      EXPECT_EQ(r.lists_spilled, 4 + (c.bar_blocks > 0) + (c.bar_blocks > 1));
    }
  }
}

// The forms that change nothing or only share a block record nothing; an
// assignment into a variable with a block of its own clears all of it first.
class AssignmentForms : public ::testing::Test {
 protected:
  void SetUp() override {
    df1b2variable::save_adpool_pointer();
    df1b2variable::pool = &pool;
    df1b2variable::nvar = 2;
    df1b2variable::set_blocksize();
    create_main_tape();
  }
  void TearDown() override {
    delete_main_tape();
    df1b2_gradlist::set_yes_derivatives();
    df1b2variable::restore_adpool_pointer();
  }
  adpool pool;
};

TEST_F(AssignmentForms, SelfAndSharedAssignmentRecordNothing) {
  df1b2variable x(2.0);
  df1b2variable y(x);  // shares x's block
  const int before = f1b2gradlist->ncount;
  df1b2variable& same = x;
  x = same;
  y = x;
  x = y;
  EXPECT_EQ(f1b2gradlist->ncount, before);
  EXPECT_EQ(*x.ncopies, 1);
}

TEST_F(AssignmentForms, AssignmentIntoAVariableWithoutABlockTakesAShare) {
  df1b2variable x(2.0);
  x.u_dot[1] = 3.0;
  df1b2variable::noallocate = 1;
  df1b2variable z;
  df1b2variable::noallocate = 0;
  z.ind_index = 7;
  const int before = f1b2gradlist->ncount;
  z = x;
  EXPECT_EQ(f1b2gradlist->ncount, before);
  EXPECT_EQ(z.ptr, x.ptr);
  EXPECT_EQ(*x.ncopies, 1);
  EXPECT_EQ(z.u_dot, x.u_dot);
  EXPECT_EQ(z.u_dot_bar_tilde, x.u_dot_bar_tilde);
  EXPECT_EQ(z.ind_index, 7);
}

TEST_F(AssignmentForms, AssignmentIntoABlockClearsEveryOtherPart) {
  df1b2variable x(2.0);
  x.u_dot[0] = 3.0;
  x.u_dot[1] = -1.0;
  df1b2variable z(5.0);
  for (double* part : {z.u_dot, z.u_bar, z.u_dot_bar, z.u_tilde, z.u_dot_tilde, z.u_bar_tilde, z.u_dot_bar_tilde}) {
    part[0] = 9.0;
  }
  z = x;
  EXPECT_NE(z.ptr, x.ptr);
  EXPECT_EQ(*z.u, 2.0);
  EXPECT_EQ(z.u_dot[0], 3.0);
  EXPECT_EQ(z.u_dot[1], -1.0);
  for (const double* part : {z.u_bar, z.u_dot_bar, z.u_tilde, z.u_dot_tilde, z.u_bar_tilde, z.u_dot_bar_tilde}) {
    EXPECT_EQ(part[0], 0.0);
  }
}

TEST_F(AssignmentForms, WithoutDerivativesValuesChangeAndNothingIsRecorded) {
  df1b2variable x(2.0);
  x.u_dot[0] = 1.0;
  df1b2variable z(0.5);
  df1b2_gradlist::set_no_derivatives();
  const int before = f1b2gradlist->ncount;
  char* const list_end = f1b2gradlist->list.bptr;
  z += x;
  EXPECT_EQ(*z.u, 2.5);
  z -= x;
  z -= x;
  EXPECT_EQ(*z.u, -1.5);
  EXPECT_EQ(z.u_dot[0], -1.0);
  z = x;
  EXPECT_EQ(*z.u, 2.0);
  EXPECT_EQ(f1b2gradlist->ncount, before);
  EXPECT_EQ(f1b2gradlist->list.bptr, list_end);
}

TEST_F(AssignmentForms, RecordsHoldTheIdentifierAndTwoHeaderCopies) {
  df1b2variable x(2.0);
  df1b2variable z(1.0);
  for (const auto& [id, assign] : std::vector<std::pair<std::string, void (*)(df1b2variable&, df1b2variable&)>>{
           {"GV", [](df1b2variable& a, df1b2variable& b) { a = b; }},
           {"JK", [](df1b2variable& a, df1b2variable& b) { a += b; }},
           {"LC", [](df1b2variable& a, df1b2variable& b) { a -= b; }}}) {
    char* const end = f1b2gradlist->list.bptr;
    assign(z, x);
    char* const record = f1b2gradlist->list.bptr - (2 + 2 * header_copy_bytes);
    EXPECT_EQ(std::string(record, 2), id);
    EXPECT_EQ(std::memcmp(record + 2, static_cast<const df1b2_header*>(&x), header_copy_bytes), 0);
    EXPECT_EQ(std::memcmp(record + 2 + header_copy_bytes, static_cast<const df1b2_header*>(&z), header_copy_bytes), 0);
    // "GV" follows the 70-byte "YS" of the overwritten z.
    EXPECT_EQ(f1b2gradlist->list.bptr - end, (id == "GV" ? 2 + header_copy_bytes : 0) + 2 + 2 * header_copy_bytes);
  }
}
