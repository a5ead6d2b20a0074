// In-sweep diagnostics: the derivative-value checks list large adjoints of the
// array memory block and of the slot pool at their point of the sweep (at most
// 11 lines a scan, each check in its own number format), the kill flag ends the
// run with exit status 1 after the report, identifiers and flag texts come back
// as recorded, and none of it disturbs the gradient or records while off.
#include <fvar.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// What the sweep prints for a marker: markers are kept only in the safe build.
std::string marker(const char* s) {
#ifdef MORVIL_SAFE_BUILD
  return s;
#else
  (void)s;
  return "";
#endif
}

// Subtracting double pointers gives an offset counted in doubles, not bytes. This is the number a
// check prints in front of a large value found in the array memory block.
long arena_cell(const prevariable& p) {
  return static_cast<long>(p.xadr() -
                           static_cast<double*>(gradient_structure::ARRAY_MEMBLOCK_BASE));
}

// Finds the variable's slot by a linear search of the pool's address table, comparing bare
// addresses because the two pointer types differ. The index found is the number printed after
// "dlist"; -1 means the variable does not live in the pool.
long pool_slot(const prevariable& p) {
  const dlist* pool = gradient_structure::GRAD_LIST;
  for (unsigned int k = 0; k < pool->nlinks; ++k) {
    if (static_cast<void*>(pool->dlink_addresses[k]) == static_cast<void*>(p.get_v())) return k;
  }
  return -1;
}

// An engine with n independent variables at 1, 2, ..., n.
class Checks : public ::testing::Test {
 protected:
  // Needs the engine to exist already. The values matter little, since the recordings built on
  // them are linear and their gradients depend on the coefficients alone.
  void make_variables(int n) {
    independent_variables start(1, n);
    for (int k = 1; k <= n; ++k) start(k) = k;
    v = std::make_unique<dvar_vector>(start);
  }
  // Sweeps what was recorded and returns what the sweep printed.
  std::string sweep() {
    // Sized from the engine's own count of independent variables, so it fits whatever
    // make_variables was given.
    gradient = dvector(1, static_cast<int>(gradient_structure::NVAR));
    ::testing::internal::CaptureStdout();
    gradcalc(static_cast<int>(gradient_structure::NVAR), gradient);
    return ::testing::internal::GetCapturedStdout();
  }
  // The flag is global and one test sets it in this process; left at 1, it could make a check in a
  // later test end the whole run.
  void TearDown() override { ad_kill_flag = 0; }

  // Declared before v so that it is built first and destroyed last: the variables v holds live in
  // the engine's memory.
  gradient_structure engine;
  std::unique_ptr<dvar_vector> v;
  dvector gradient;
};

using check_call = void (*)(const char*);

// These three wrappers give the checks one signature, so a parameter can hold any of them. In the
// break form, index 5 against break value 4 does not meet the break condition, so only the index
// appears in the heading.
void plain_check(const char* s) { check_derivative_values(s); }
void indexed_check(const char* s) { check_derivative_values(s, 7); }
void break_check(const char* s) { check_derivative_values_break(s, 5, 4); }

// One kind of check with the texts it must print: arena_value is how it writes 2e8 from the array
// block, pool_value how it writes 3e8 from a slot. They are separate because the plain check uses
// a different format for each scan.
struct CheckKind {
  const char* name;
  check_call call;
  std::string heading;  // after the marker
  const char* arena_value;
  const char* pool_value;
};

class EveryCheck : public Checks, public ::testing::WithParamInterface<CheckKind> {};

// Both scans have more large values than the limit, 20 cells and 12 slots, so each must stop at 11
// lines on its own count.
TEST_P(EveryCheck, ListsElevenLargeAdjointsOfEachScanInItsFormat) {
  const CheckKind& kind = GetParam();
  make_variables(20);
  // Pool slots copied from the first 12 variables; at the check's point of the
  // sweep they hold 3e8 each and the 20 cells of the variables 2e8 each.
  std::vector<std::unique_ptr<dvariable>> copies;
  // Held by pointer and kept until the end of the test, so every copy still owns its slot when the
  // sweep runs and when pool_slot looks it up.
  for (int k = 1; k <= 12; ++k) {
    copies.push_back(std::make_unique<dvariable>());
    *copies.back() = (*v)(k);
  }
  // The place in the recording decides what is seen. Going backwards, the sweep meets the uses in
  // f first, then this check, then the copies. The copies have therefore not yet passed their 3e8
  // on to the variables.
  kind.call("big01");
  dvariable f = 0.0;
  for (int k = 1; k <= 20; ++k) f += (*v)(k) * 2e8;
  for (auto& c : copies) f += *c * 3e8;

  std::ostringstream expected;
  expected << marker("big01") << kind.heading << "\n";
  for (int k = 1; k <= 11; ++k) expected << arena_cell((*v)(k)) << " " << kind.arena_value << "\n";
  std::vector<long> slots;
  for (auto& c : copies) slots.push_back(pool_slot(*c));
  // Sorted because the scan reports slots in ascending order, whatever order the copies were given
  // them in.
  std::sort(slots.begin(), slots.end());
  for (int k = 0; k < 11; ++k) expected << "dlist " << slots[k] << " " << kind.pool_value << "\n";

  EXPECT_EQ(sweep(), expected.str());
  // After the check the sweep undoes the copies, so the first 12 variables end with 2e8 + 3e8 =
  // 5e8 and the other 8 keep 2e8.
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(gradient(k), k <= 12 ? 5e8 : 2e8) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryCheck,
    ::testing::Values(CheckKind{"Plain", plain_check, "", "2e+08", "3.000000e+08"},
                      CheckKind{"Indexed", indexed_check, " index = 7", "2.000000e+08",
                                "3.000000e+08"},
                      CheckKind{"Break", break_check, " index = 5", "2e+08", "3e+08"}),
    [](const ::testing::TestParamInfo<CheckKind>& info) { return std::string(info.param.name); });

TEST_F(Checks, PrintOnlyTheirHeadingsWhenNothingIsLarge) {
  struct Case {
    void (*record)();
    std::string printed;
  };
  // With index 5, break value 4 adds nothing, while 5 and 6 both print "break condition" ahead of
  // the marker: the condition holds once the break value reaches the index.
  const std::vector<Case> cases = {
      {[] { check_derivative_values("calm1"); }, marker("calm1") + "\n"},
      {[] { check_derivative_values("calm2", -3); }, marker("calm2") + " index = -3\n"},
      {[] { check_derivative_values_break("calm3", 5, 4); }, marker("calm3") + " index = 5\n"},
      {[] { check_derivative_values_break("calm4", 5, 5); },
       "break condition\n" + marker("calm4") + " index = 5\n"},
      {[] { check_derivative_values_break("calm5", 5, 6); },
       "break condition\n" + marker("calm5") + " index = 5\n"},
  };
  make_variables(2);
  for (const Case& c : cases) {
    c.record();
    // Adjoints of 2 and 1 are far too small to list. A linear f also lets the cases share the
    // variables, as its derivatives do not depend on values an earlier sweep may have overwritten.
    dvariable f = (*v)(1) * 2.0 + (*v)(2);
    EXPECT_EQ(sweep(), c.printed);
    EXPECT_EQ(gradient(1), 2.0);
    EXPECT_EQ(gradient(2), 1.0);
  }
}

// Both a's slot and v(2)'s cell hold -2e8 at the check, yet only the cell is listed. v(1)'s cell
// is still zero there, because the copy into a is undone later in the sweep.
TEST_F(Checks, CompareArenaMagnitudesButSignedPoolValues) {
  make_variables(2);
  dvariable a;
  a = (*v)(1);
  check_derivative_values("neg02");
  dvariable f = a * -2e8 + (*v)(2) * -2e8;
  std::ostringstream expected;
  expected << marker("neg02") << "\n" << arena_cell((*v)(2)) << " -2e+08\n";
  EXPECT_EQ(sweep(), expected.str());
}

TEST_F(Checks, PlainCheckWithKillFlagIgnoresAFewLargePoolSlots) {
  make_variables(2);
  dvariable a;
  a = (*v)(1);
  check_derivative_values("pool1");
  dvariable f = a * 3e8;
  // Set after recording, just before the sweep, which is when the checks read it. The sweep still
  // returns with a full gradient, unlike the indexed and break checks, which end the run on a
  // single large slot.
  ad_kill_flag = 1;
  std::ostringstream expected;
  expected << marker("pool1") << "\n"
           << "dlist " << pool_slot(a) << " 3.000000e+08\n";
  EXPECT_EQ(sweep(), expected.str());
  EXPECT_EQ(gradient(1), 3e8);
}

// The checks end the process themselves: an exit hook that would end it
// otherwise is not called.
void exit_hook_77(int) { std::_Exit(77); }

TEST_F(Checks, KillFlagEndsTheRunWithStatusOneAfterTheReport) {
  struct Case {
    const char* what;
    // a and f belong to the caller, so their slots stay taken after the recording function
    // returns, for pool_slot and for the sweep.
    void (*record)(dvar_vector& v, dvariable& a, dvariable& f);
    std::string heading;
    bool pool;          // the large value is in a's pool slot, else in v(2)'s cell
    const char* value;  // as the check prints it
  };
  const std::vector<Case> cases = {
      {"plain, arena cell",
       [](dvar_vector& v, dvariable&, dvariable& f) {
         check_derivative_values("kill1");
         f = v(2) * 2e8;
       },
       marker("kill1") + "\n", false, "2e+08"},
      {"indexed, pool slot",
       [](dvar_vector& v, dvariable& a, dvariable& f) {
         a = v(1);
         check_derivative_values("kill2", 4);
         f = a * 2e8;
       },
       marker("kill2") + " index = 4\n", true, "2.000000e+08"},
      {"break, pool slot",
       [](dvar_vector& v, dvariable& a, dvariable& f) {
         a = v(1);
         check_derivative_values_break("kill3", 4, 1);
         f = a * 2e8;
       },
       marker("kill3") + " index = 4\n", true, "2e+08"},
  };
  make_variables(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dvariable a;
    dvariable f;
    c.record(*v, a, f);
    // Built before the sweep, since a run that ends inside gradcalc cannot be asked for slot
    // numbers afterwards.
    std::ostringstream report;
    report << c.heading;
    if (c.pool) {
      report << "dlist " << pool_slot(a);
    } else {
      report << arena_cell((*v)(2));
    }
    report << " " << c.value << "\n";
    dvector g(1, 2);
    EXPECT_FATAL_STDOUT(
        {
          ad_exit = exit_hook_77;
          ad_kill_flag = 1;
          gradcalc(2, g);
        },
        1, report.str());
    // The exit happens outside this process, so the recording here was never swept; without the
    // reset the next case would be recorded on top of it.
    reset_gradient_stack();
  }
}

// Twelve slots are large but the report stops at the eleventh line, where the run ends. No array
// cells are listed, as the copies have not yet passed on their adjoints.
TEST_F(Checks, PlainCheckWithKillFlagEndsAtTheEleventhPoolLine) {
  make_variables(12);
  std::vector<std::unique_ptr<dvariable>> copies;
  for (int k = 1; k <= 12; ++k) {
    copies.push_back(std::make_unique<dvariable>());
    *copies.back() = (*v)(k);
  }
  check_derivative_values("pool2");
  dvariable f = 0.0;
  for (auto& c : copies) f += *c * 3e8;
  std::vector<long> slots;
  for (auto& c : copies) slots.push_back(pool_slot(*c));
  std::sort(slots.begin(), slots.end());
  std::ostringstream report;
  report << marker("pool2") << "\n";
  for (int k = 0; k < 11; ++k) report << "dlist " << slots[k] << " 3.000000e+08\n";
  dvector g(1, 12);
  EXPECT_FATAL_STDOUT(
      {
        ad_kill_flag = 1;
        gradcalc(12, g);
      },
      1, report.str());
}

TEST_F(Checks, IdentifierStringPrintsItsMarker) {
  make_variables(1);
  insert_identifier_string("ident");
  dvariable f = (*v)(1) * 3.0;
  // "GS = " is printed in both builds; only the marker after it depends on the build.
  EXPECT_EQ(sweep(), "GS = " + marker("ident") + "\n");
  EXPECT_EQ(gradient(1), 3.0);
}

#ifdef MORVIL_SAFE_BUILD

// The flags come back last first because the sweep runs backwards. The longest one has exactly the
// maximum length, which is still accepted.
TEST_F(Checks, GradstackFlagsPrintTheirTextsBack) {
  make_variables(1);
  const std::string longest(max_gradstack_flag_length, 'q');
  set_gradstack_flag("a flag");
  dvariable f = (*v)(1) * 3.0;
  set_gradstack_flag("flag", 3, -4);
  set_gradstack_flag(longest.c_str());
  f = f * 2.0;
  EXPECT_EQ(sweep(),
            "in report_gradstack_flag  " + longest +
                "\nin report_gradstack_flag  flag 3 -4\nin report_gradstack_flag  a flag\n");
  EXPECT_EQ(gradient(1), 6.0);
}

TEST_F(Checks, OverlongGradstackFlagsAreRefusedAndNotRecorded) {
  make_variables(1);
  const std::string too_long(max_gradstack_flag_length + 1, 'q');
  // Tops of the gradient stack and of the derivative-information stack; a flag that recorded
  // anything would move at least one of them.
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int top = gradient_structure::fp->offset;
  ::testing::internal::CaptureStderr();
  set_gradstack_flag(too_long.c_str());
  // 91 characters, a blank, 6 digits, a blank and 1: the text with its numbers counts.
  set_gradstack_flag(std::string(max_gradstack_flag_length - 8, 'r').c_str(), 123456, 7);
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  // One message is enough to satisfy this search, so it is the unmoved stack tops below that show
  // both calls were refused.
  EXPECT_NE(warnings.find("must be shorter than 100 characters"), std::string::npos) << warnings;
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, top);
  dvariable f = (*v)(1) * 3.0;
  EXPECT_EQ(sweep(), "");
}

#else

TEST_F(Checks, GradstackFlagsRecordNothingInTheOptimisedBuild) {
  make_variables(1);
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int top = gradient_structure::fp->offset;
  set_gradstack_flag("a flag");
  set_gradstack_flag("flag", 3, 4);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, top);
}

#endif

TEST_F(Checks, RecordNothingWhileDerivativesAreOff) {
  make_variables(1);
  const grad_stack_entry* before = gradient_structure::GRAD_STACK1->ptr;
  const unsigned int top = gradient_structure::fp->offset;
  gradient_structure::set_NO_DERIVATIVES();
  check_derivative_values("off01");
  check_derivative_values("off02", 1);
  check_derivative_values_break("off03", 1, 2);
  insert_identifier_string("off04");
  set_gradstack_flag("off05");
  set_gradstack_flag("off06", 1, 2);
  // Recording is switched back on before the comparisons, so a failure there does not leave it
  // off.
  gradient_structure::set_YES_DERIVATIVES();
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, before);
  EXPECT_EQ(gradient_structure::fp->offset, top);
}

// Diagnostics between operations that save their operands on the
// derivative-information stack take back exactly what they pushed.
TEST_F(Checks, LeaveTheGradientOfTheSurroundingRecordingIntact) {
  ::testing::internal::CaptureStdout();
  // The function is the sum of x^3 + x^2, with gradient 3x^2 + 2x; at 0.5 that is 0.75 + 1 = 1.75.
  expect_gradient_agrees("diagnostics between vector products",
                         [](const dvar_vector& x) {
                           dvar_vector t = elem_prod(x, x);
                           insert_identifier_string("mid01");
                           set_gradstack_flag("between", 1, 2);
                           check_derivative_values("mid02", 3);
                           check_derivative_values_break("mid03", 1, 2);
                           // The sweep reads back this product's operands, then the diagnostics'
                           // data, then those of the first product. A diagnostic that took back
                           // too much or too little would make the first product read the wrong
                           // operands and spoil the gradient.
                           dvar_vector u = elem_prod(t, x);
                           check_derivative_values("mid04");
                           return sum(u) + sum(t);
                         },
                         make_point(0, {0.5, -1.5, 2.0}),
                         {3 * 0.25 + 1.0, 3 * 2.25 - 3.0, 3 * 4.0 + 4.0});
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // A search rather than an exact match, because the other checks print their headings into the
  // same captured text.
  EXPECT_NE(printed.find("GS = " + marker("mid01") + "\n"), std::string::npos) << printed;
}

}  // namespace
