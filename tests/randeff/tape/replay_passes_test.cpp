// The three replay passes and the records of a variable's own life: what
// each pass saves and pops, and that a block's earlier life gets back what
// its later life (a new variable in a freed block, or an overwrite) would
// otherwise take from it. A square record, written here with the recording
// vocabulary after the general pass rules, gives the tape non-zero second
// and third derivatives to carry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fatal_expect.hpp"
#include "tape/part_clearing.hpp"
#include "tape/saved_blocks.hpp"
#include "tape/tape_record.hpp"
#include "three_passes.hpp"

using namespace df1b2_recording;

namespace {

// z = x^2
// dz/dx = 2x, d2z/dx2 = 2, d3z/dx3 = 0
constexpr tape_record square_record{"SQ", header, header, number, derivatives};  // x, z, x.u, x.u_dot

void read_square_1() {
  const auto [x, z, xu, xd] = square_record.read_backward();
  const int n = df1b2variable::nvar;
  save_bars("SB", z);
  for (int j = 0; j < n; ++j) {
    x.u_bar[j] += 2 * xu * z.u_bar[j] + 2 * xd[j] * z.u_dot_bar[j];
    x.u_dot_bar[j] += 2 * xu * z.u_dot_bar[j];
    z.u_bar[j] = 0.0;
    z.u_dot_bar[j] = 0.0;
  }
}

void read_square_2() {
  const auto [x, z, xu, xd] = square_record.read_forward();
  const int n = df1b2variable::nvar;
  const saved_bars zs = pop_bars("SB");
  for (int j = 0; j < n; ++j) {
    z.u_bar_tilde[j] = 2 * xu * x.u_bar_tilde[j];
    z.u_dot_bar_tilde[j] = 2 * xu * x.u_dot_bar_tilde[j] + 2 * xd[j] * x.u_bar_tilde[j];
    *x.u_tilde += 2 * (zs.u_bar[j] * x.u_bar_tilde[j] + zs.u_dot_bar[j] * x.u_dot_bar_tilde[j]);
    x.u_dot_tilde[j] += 2 * zs.u_dot_bar[j] * x.u_bar_tilde[j];
  }
}

void read_square_3() {
  const auto [x, z, xu, xd] = square_record.read_backward();
  const int n = df1b2variable::nvar;
  *x.u_tilde += 2 * xu * *z.u_tilde;
  for (int j = 0; j < n; ++j) {
    *x.u_tilde += 2 * xd[j] * z.u_dot_tilde[j];
    x.u_dot_tilde[j] += 2 * xu * z.u_dot_tilde[j];
  }
  *z.u_tilde = 0.0;
  for (int j = 0; j < n; ++j) z.u_dot_tilde[j] = 0.0;
}

void read_square() { replay_pass(read_square_1, read_square_2, read_square_3); }

df1b2variable test_square(const df1b2variable& x) {
  df1b2variable z;
  *z.u = *x.u * *x.u;
  for (int j = 0; j < df1b2variable::nvar; ++j) z.u_dot[j] = 2 * *x.u * x.u_dot[j];
  square_record.write(*f1b2gradlist, read_square, x, z, *x.u, x.u_dot);
  return z;
}

// t = x1^2 ends its life, then a new variable s gets t's block on a tape
// made to reuse freed blocks at once (reuse), another block otherwise.
df1b2variable new_variable_after_a_freed_one(const init_df1b2vector& x, bool reuse) {
  f1b2gradlist->blocks_reused = reuse;
  df1b2variable f;
  const double* t_block;
  {
    const df1b2variable t = test_square(x(1));
    t_block = t.ptr;
    f = test_square(t);
  }
  df1b2variable s(0.0);
  EXPECT_EQ(s.ptr == t_block, reuse);
  EXPECT_EQ(f1b2gradlist->blocks_reused, reuse);
  s += x(2);
  f += s;
  return f;
}

// f(x1, x2) = x1^4 + x2 four ways: the intermediate t = x1^2 lives to the
// end; t's block is freed and taken by a new variable s (on a tape made to
// reuse freed blocks at once); t's block is freed and kept aside while the
// tape records, so s takes another; t is overwritten.
struct quartic_case {
  const char* name;
  df1b2_function f;
};

const std::vector<quartic_case> quartic_cases{
    {"intermediates live to the end",
     [](const init_df1b2vector& x) {
       const df1b2variable t = test_square(x(1));
       df1b2variable f = test_square(t);
       f += x(2);
       return f;
     }},
    {"a new variable takes a freed intermediate's block",
     [](const init_df1b2vector& x) { return new_variable_after_a_freed_one(x, true); }},
    {"a freed intermediate's block is kept aside",
     [](const init_df1b2vector& x) { return new_variable_after_a_freed_one(x, false); }},
    {"an intermediate is overwritten",
     [](const init_df1b2vector& x) {
       df1b2variable t;
       t = test_square(x(1));
       df1b2variable f = test_square(t);
       t = x(2);
       f += t;
       return f;
     }},
};

}  // namespace

TEST(ReplayPasses, BlockReuseAndOverwritesKeepEveryLifesDerivatives) {
  const double x1 = 1.25;
  const double s = 0.5;  // the seed of x1's bar-tilde part in slot 1
  for (const df1b2_tape_sizes& sizes : {default_main_tape_sizes(), spilling_tape_sizes(180)}) {
    for (const quartic_case& c : quartic_cases) {
      SCOPED_TRACE(c.name);
      const three_pass_result r = run_three_passes({x1, -3.0}, c.f, {{{s, 0.0}}, {}, 0.0, {}}, sizes);
      EXPECT_DOUBLE_EQ(r.f.u, std::pow(x1, 4) - 3.0);
      EXPECT_DOUBLE_EQ(r.f.u_dot[0], 4 * std::pow(x1, 3));
      EXPECT_DOUBLE_EQ(r.f.u_dot[1], 1.0);
      // Rows of the Hessian, the gradient in every slot, the derivative along
      // the seed and d/dx_i of (seed times the Hessian's (1, 1) entry).
      EXPECT_DOUBLE_EQ(r.x[0].u_bar[0], 12 * x1 * x1);
      EXPECT_DOUBLE_EQ(r.x[0].u_bar[1], 0.0);
      EXPECT_DOUBLE_EQ(r.x[1].u_bar[0], 0.0);
      EXPECT_DOUBLE_EQ(r.x[1].u_bar[1], 0.0);
      for (int k = 0; k < 2; ++k) {
        EXPECT_DOUBLE_EQ(r.x[0].u_dot_bar[k], 4 * std::pow(x1, 3));
        EXPECT_DOUBLE_EQ(r.x[1].u_dot_bar[k], 1.0);
      }
      EXPECT_DOUBLE_EQ(r.f.u_bar_tilde[0], 4 * std::pow(x1, 3) * s);
      EXPECT_DOUBLE_EQ(r.f.u_dot_bar_tilde[0], 12 * x1 * x1 * s);
      EXPECT_DOUBLE_EQ(r.x[0].u_tilde, 24 * x1 * s);
      EXPECT_DOUBLE_EQ(r.x[1].u_tilde, 0.0);
    }
  }
}

namespace {

// A tape holding the one start record of a variable v whose parts all hold 1.
class SingleStartRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    v = new df1b2variable(2.0);
    for (double* p : {v->u_dot, v->u_bar, v->u_dot_bar, v->u_dot_tilde, v->u_bar_tilde, v->u_dot_bar_tilde}) {
      p[0] = p[1] = 1.0;
    }
    *v->u_tilde = 1.0;
    df1b2_gradlist::set_no_derivatives();
  }
  void TearDown() override { delete v; }
  void run(int pass) {
    df1b2variable::passnumber = pass;
    df1b2_gradcalc1();
  }
  df1b2_test_calculation calc{2};
  df1b2variable* v = nullptr;
};

}  // namespace

TEST_F(SingleStartRecord, OnlyPassTwoSavesABlockOnATapeThatReusesBlocks) {
  ASSERT_EQ(f1b2gradlist->ncount, 1);
  f1b2gradlist->blocks_reused = 1;
  run(1);
  // Pass 1 saves nothing for pass 2 and starts the block's earlier life
  // without bars.
  EXPECT_EQ(f1b2gradlist->list2.bptr, f1b2gradlist->list2.data);
  EXPECT_EQ(f1b2gradlist->nlist2.bptr, f1b2gradlist->nlist2.data);
  EXPECT_EQ(v->u_bar[1], 0.0);
  EXPECT_EQ(v->u_dot_bar[0], 0.0);
  // Pass 2 saves the tilde values ("WF", 10 + 8 nvar bytes), clearing every
  // part it writes.
  run(2);
  const test_smartlist& list3 = f1b2gradlist->list3;
  EXPECT_EQ(list3.bptr - list3.data, 10 + 8 * 2);
  EXPECT_EQ(std::string(list3.data, 2), "WF");
  for (const double* p : {v->u_tilde, v->u_dot_tilde, v->u_bar_tilde, v->u_dot_bar_tilde}) EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(v->u_dot_bar_tilde[1], 0.0);
  // Pass 3 hands the earlier life its tilde values back.
  *v->u_tilde = 7.0;
  run(3);
  EXPECT_EQ(f1b2gradlist->list3.bptr, f1b2gradlist->list3.data);
  EXPECT_EQ(*v->u_tilde, 1.0);
  EXPECT_EQ(v->u_dot_tilde[1], 1.0);
  EXPECT_EQ(v->u_dot[0], 1.0);
}

// Without reuse the block's earlier life is on no tape still to be
// replayed: pass 2 clears what it writes and saves nothing, and pass 3
// leaves the later life's tilde values.
TEST_F(SingleStartRecord, WithoutReuseNoPassSavesABlock) {
  run(1);
  EXPECT_EQ(f1b2gradlist->list2.bptr, f1b2gradlist->list2.data);
  EXPECT_EQ(v->u_bar[1], 0.0);
  EXPECT_EQ(v->u_dot_bar[0], 0.0);
  run(2);
  EXPECT_EQ(f1b2gradlist->list3.bptr, f1b2gradlist->list3.data);
  EXPECT_EQ(f1b2gradlist->nlist3.bptr, f1b2gradlist->nlist3.data);
  for (const double* p : {v->u_tilde, v->u_dot_tilde, v->u_bar_tilde, v->u_dot_bar_tilde}) EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(v->u_dot_bar_tilde[1], 0.0);
  *v->u_tilde = 7.0;
  run(3);
  EXPECT_EQ(*v->u_tilde, 7.0);
  EXPECT_EQ(v->u_dot_tilde[1], 0.0);
}

TEST_F(SingleStartRecord, PassOneAloneKeepsNoBarsAndPassTwoAfterItStops) {
  f1b2gradlist->bars_kept_for_pass2 = 0;
  run(1);
  // The block's earlier life starts without bars as before, and list2 and
  // nlist2 hold nothing.
  EXPECT_EQ(v->u_bar[1], 0.0);
  EXPECT_EQ(v->u_dot_bar[0], 0.0);
  EXPECT_EQ(f1b2gradlist->list2.bptr, f1b2gradlist->list2.data);
  EXPECT_EQ(f1b2gradlist->nlist2.bptr, f1b2gradlist->nlist2.data);
  EXPECT_FATAL_ENDING(run(2), 1,
                      "Error -- pass 2 of the second-order tape after a pass 1 that kept nothing for it\n");
  // The next recording keeps its bars again.
  clear_tape(*f1b2gradlist);
  EXPECT_EQ(f1b2gradlist->bars_kept_for_pass2, 1);
}

TEST_F(SingleStartRecord, IllegalPassNumberStops) {
  EXPECT_FATAL_ENDING(run(4), 1, "illegal value for df1b2variable::pass = 4\n");
  EXPECT_FATAL_ENDING(
      {
        df1b2variable::passnumber = 0;
        f1b2gradlist->nlist.data->reader();
      },
      1, "illegal value for df1b2variable::pass = 0\n");
}

TEST_F(SingleStartRecord, ClearedTapeRecordsAnew) {
  run(1);
  run(2);
  run(3);
  clear_tape(*f1b2gradlist);
  EXPECT_EQ(f1b2gradlist->ncount, 0);
  EXPECT_EQ(f1b2gradlist->list.bptr, f1b2gradlist->list.data);
  EXPECT_EQ(f1b2gradlist->nlist.bptr, f1b2gradlist->nlist.data);
  df1b2_gradlist::set_yes_derivatives();
  const df1b2variable w(1.0);
  EXPECT_EQ(f1b2gradlist->ncount, 1);
}

TEST(MainTape, TheFirstRecordWithoutATapeMakesTheMainTape) {
  df1b2_test_calculation calc(1);
  delete_main_tape();
  ASSERT_EQ(f1b2gradlist, nullptr);
  const df1b2variable v(1.0);
  ASSERT_NE(f1b2gradlist, nullptr);
  EXPECT_EQ(f1b2gradlist->ncount, 1);
  EXPECT_NE(f1b2gradlist->list.file.name().find("f1b2list1_list."), std::string::npos);
  EXPECT_EQ(f1b2gradlist->list.bufsize, default_main_tape_sizes().list);
  EXPECT_EQ(adptr_diff(f1b2gradlist->list.bptr, f1b2gradlist->list.data), 2 + header_copy_bytes + 4);
}

namespace {

// A record of its sequence number k and the numbers k, -k, 2k.
constexpr tape_record numbered_record{"NR", integer, numbers<3>};
constexpr int numbered_record_bytes = 2 + 4 + 3 * 8;

// The sequence numbers in the order a pass's readers met them (-1 for a
// record read wrong).
std::vector<int> replayed;

template <int pass>
void read_numbered() {
  const auto [k, v] = read_record<pass>(numbered_record);
  replayed.push_back(v[0] == k && v[1] == -k && v[2] == 2 * k ? k : -1);
}

void ad_read_numbered() { replay_pass(read_numbered<1>, read_numbered<2>, read_numbered<3>); }

std::vector<int> sequence(int from, int to) {
  std::vector<int> v;
  for (int k = from; k != to; k += from < to ? 1 : -1) v.push_back(k);
  v.push_back(to);
  return v;
}

}  // namespace

// Data areas from two records to three: the third record of each block
// fits with room to spare, fits exactly, or lacks anything from the whole
// record to one byte, so that the forward reader must ask for exactly the
// room its writer asked for to find where the writer started a block.
TEST(ReplayPasses, EveryPassFindsEveryRecordWhereverItMeetsABlockEnd) {
  constexpr int records = 7;
  for (int area = 2 * numbered_record_bytes; area <= 3 * numbered_record_bytes; ++area) {
    SCOPED_TRACE(area);
    df1b2_tape_sizes sizes = default_main_tape_sizes();
    sizes.list = static_cast<unsigned int>(area) + 8;
    df1b2_test_calculation calc(1, sizes);
    ASSERT_EQ(numbered_record.length(), numbered_record_bytes);
    for (int k = 0; k < records; ++k) {
      const double v[3] = {1.0 * k, -1.0 * k, 2.0 * k};
      numbered_record.write(*f1b2gradlist, ad_read_numbered, k, v);
    }
    ASSERT_TRUE(f1b2gradlist->list.written());
    df1b2_gradlist::set_no_derivatives();
    for (int pass = 1; pass <= 3; ++pass) {
      replayed.clear();
      df1b2variable::passnumber = pass;
      df1b2_gradcalc1();
      EXPECT_EQ(replayed, pass == 2 ? sequence(0, records - 1) : sequence(records - 1, 0)) << "pass " << pass;
    }
  }
}

TEST(ReplayPasses, ZeroItClearsTheRunItIsGiven) {
  double d[5] = {1.0, 2.0, 3.0, 4.0, 5.0};
  EXPECT_EQ(zero_it(d + 1, 3), d + 1);
  EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{1.0, 0.0, 0.0, 0.0, 5.0}));
}
