// Jacobians of marked dependent variables: rows into a matrix, a text file and
// a binary file; recordings spilled to the gradient files (one or both) and to
// the derivative-information file; entries that stayed resident below the
// window; shape errors; the early return; marking whole vectors.
#include <fvar.hpp>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "buffer_sizes.hpp"
#include "fatal_expect.hpp"

namespace {

const double x_at = 1.0 / 3.0;
const double y_at = 2.0 / 7.0;

independent_variables start_at(double x, double y) {
  independent_variables start(1, 2);
  start(1) = x;
  start(2) = y;
  return start;
}

bool gradient_stack_spilled() {
  return ::lseek(gradient_structure::GRAD_STACK1->_GRADFILE_PTR, 0, SEEK_CUR) > 0;
}
bool derivative_info_spilled() { return ::lseek(gradient_structure::fp->file_ptr, 0, SEEK_CUR) > 0; }

// An engine with x, y as independent variables, on which f1 = x*y and
// f2 = x + y are recorded and marked in that order. Each is accumulated over
// `rounds` repetitions through a vector product, which saves its operands on
// the derivative-information stack, and divided by rounds again; more work
// follows each marking, so a marking lies inside the blocks that spill. The
// saved operands differ from one stage to the next, so a replay that started
// from the wrong top of the derivative-information stack would show.
class MarkedPair {
 public:
  MarkedPair(long gradient_entries = 0, long derivative_info_bytes = 0, int rounds = 1)
      : sizes_(gradient_entries, derivative_info_bytes), v_(start_at(x_at, y_at)) {
    dvector ones(1, 2);
    ones = 1.0;
    dvariable s1 = 0.0;
    for (int r = 0; r < rounds; ++r) {
      dvar_vector t = elem_prod(v_, ones);
      s1 = s1 + t(1) * t(2);
    }
    f1_ << s1 / double(rounds);
    dvector twos(1, 2);
    twos = 2.0;
    dvariable s2 = 0.0;
    for (int r = 0; r < rounds; ++r) {
      dvar_vector t = elem_prod(v_, twos);
      s2 = s2 + t(1) + t(2);
    }
    f2_ << s2 / double(2 * rounds);
    dvector threes(1, 2);
    threes = 3.0;
    dvariable rest = 0.0;
    for (int r = 0; r < rounds; ++r) rest = rest + elem_prod(v_, threes)(1);
  }
  const dvar_vector& v() const { return v_; }

 private:
  BufferSizes sizes_;
  gradient_structure engine_;
  dvar_vector v_;
  dvariable f1_, f2_;
};

dmatrix jacobian_of(MarkedPair&) {
  dmatrix jac(1, 2, 1, 2);
  jac = 7.0;
  jacobcalc(2, jac);
  return jac;
}

std::string file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string bytes_of(const std::vector<double>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
}

int depvar_count() { return gradient_structure::DEPVARS_INFO->depvar_count; }

}  // namespace

TEST(Jacobian, RowsAreTheGradientsOfTheMarkedVariables) {
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvariable f1, f2;
  f1 << v(1) * v(2);
  f2 << v(1) + v(2);
  EXPECT_EQ(depvar_count(), 2);
  dmatrix jac(1, 2, 1, 2);
  jacobcalc(2, jac);
  EXPECT_EQ(jac(1, 1), 3.0);
  EXPECT_EQ(jac(1, 2), 2.0);
  EXPECT_EQ(jac(2, 1), 1.0);
  EXPECT_EQ(jac(2, 2), 1.0);
  EXPECT_EQ(depvar_count(), 0);
  // The recording is consumed: the stack is empty and a new one starts afresh.
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, gradient_structure::GRAD_STACK1->ptr_first);
}

// Spilled or not, each row is the same: the replays re-enter both stacks at
// the saved positions and read back the very blocks the markings lie in.
TEST(Jacobian, SpilledRecordingsGiveTheSameRows) {
  struct Case {
    const char* name;
    long gradient_entries;
    long derivative_info_bytes;
    bool gradient_spills;
    bool derivative_info_spills;
  };
  const Case cases[] = {
      {"in memory", 0, 0, false, false},
      {"gradient stack spilled", 16, 0, true, false},
      {"derivative information spilled", 0, 256, false, true},
      {"both spilled", 16, 256, true, true},
      {"both spilled, buffers of one item", 3, 120, true, true},
  };
  const int rounds = 64;
  std::vector<double> in_memory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkedPair pair(c.gradient_entries, c.derivative_info_bytes, rounds);
    EXPECT_EQ(gradient_stack_spilled(), c.gradient_spills);
    EXPECT_EQ(derivative_info_spilled(), c.derivative_info_spills);
    dmatrix jac = jacobian_of(pair);
    EXPECT_NEAR(jac(1, 1), y_at, 1e-15);
    EXPECT_NEAR(jac(1, 2), x_at, 1e-15);
    EXPECT_NEAR(jac(2, 1), 1.0, 1e-15);
    EXPECT_NEAR(jac(2, 2), 1.0, 1e-15);
    EXPECT_EQ(depvar_count(), 0);
    const std::vector<double> rows = {jac(1, 1), jac(1, 2), jac(2, 1), jac(2, 2)};
    if (in_memory.empty()) in_memory = rows;
    EXPECT_EQ(rows, in_memory);
  }
}

TEST(Jacobian, TextFormWritesOneLinePerRowWithTenDigits) {
  for (long gradient_entries : {0L, 16L}) {
    MarkedPair pair(gradient_entries, gradient_entries ? 256 : 0, gradient_entries ? 64 : 1);
    {
      std::ofstream ofs("jac.txt");
      ofs << "head";
      jacobcalc(2, ofs);
      EXPECT_EQ(ofs.precision(), 10);
    }
    EXPECT_EQ(file_text("jac.txt"), "head 0.2857142857 0.3333333333\n 1 1\n");
    EXPECT_EQ(depvar_count(), 0);
  }
}

TEST(Jacobian, TextFormAppliesTheStreamWidthToEveryValue) {
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvariable f;
  f << v(1) * v(2);
  {
    std::ofstream ofs("jac.txt");
    ofs.width(4);
    jacobcalc(2, ofs);
  }
  EXPECT_EQ(file_text("jac.txt"), "    3    2\n");
}

TEST(Jacobian, BinaryFormWritesTheRawDoublesOfEachRow) {
  {
    MarkedPair pair;
    {
      uostream uos("jac.bin");
      jacobcalc(2, uos);
    }
    EXPECT_EQ(file_text("jac.bin"), bytes_of({y_at, x_at, 1.0, 1.0}));
  }
  // A spilled recording gives the bytes of the same recording held in memory.
  std::string bytes[2];
  for (int spilled : {0, 1}) {
    MarkedPair pair(spilled ? 16 : 0, spilled ? 256 : 0, 64);
    EXPECT_EQ(gradient_stack_spilled() && derivative_info_spilled(), spilled == 1);
    {
      uostream uos("jac.bin");
      jacobcalc(2, uos);
    }
    bytes[spilled] = file_text("jac.bin");
  }
  EXPECT_EQ(bytes[0].size(), 4 * sizeof(double));
  EXPECT_EQ(bytes[1], bytes[0]);
}

// A buffer above 10000 entries keeps its oldest entries resident after the
// first spill: f1 is marked among them, f2 above them before any spill (its
// entry is in the first block), f3 after the spills.
TEST(Jacobian, MarkingsAmongResidentEntriesAndInEveryBlockAreFound) {
  BufferSizes sizes(12000, 0);
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvariable f1, f2, f3, s = 0.0, t = 0.0, rest = 0.0;
  f1 << v(1) * v(2);
  const int n = 4096;  // 1/n and every partial sum of it are exact
  for (int k = 0; k < n; ++k) s = s + v(1);
  f2 << s / double(n);
  EXPECT_FALSE(gradient_stack_spilled());
  for (int k = 0; k < n; ++k) t = t + v(2);
  EXPECT_TRUE(gradient_stack_spilled());
  f3 << t / double(n);
  for (int k = 0; k < 6000; ++k) rest = rest + v(1);
  dmatrix jac(1, 3, 1, 2);
  testing::internal::CaptureStderr();
  jacobcalc(2, jac);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const double expected[3][2] = {{3.0, 2.0}, {1.0, 0.0}, {0.0, 1.0}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(jac(i, j), expected[i - 1][j - 1]) << i << "," << j;
  }
}

namespace {

// Limits the size of every file this process writes (the soft limit; the
// hard one stays, so the limit can be lifted again). Writes past it come
// back short.
void limit_file_size(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}
void lift_file_size_limit() {
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
}

constexpr long entry_bytes = sizeof(grad_stack_entry);

long gradient_file_position() {
  return ::lseek(gradient_structure::GRAD_STACK1->_GRADFILE_PTR, 0, SEEK_CUR);
}

bool in_second_file() {
  return gradient_structure::GRAD_STACK1->_GRADFILE_PTR ==
         gradient_structure::GRAD_STACK1->_GRADFILE_PTR2;
}

// Adds x*y to s until the current gradient file (the second one, if asked)
// has reached `bytes`, then a few times more; returns the number of terms.
int accumulate_until(dvariable& s, const dvar_vector& v, long bytes, bool second_file = false) {
  int terms = 0;
  while ((second_file && !in_second_file()) || gradient_file_position() < bytes) {
    s = s + v(1) * v(2);
    ++terms;
  }
  for (int k = 0; k < 5; ++k, ++terms) s = s + v(1) * v(2);
  return terms;
}

bool rows_are(const dmatrix& jac, int row, double a, double b) {
  const bool ok = jac(row, 1) == a && jac(row, 2) == b;
  if (!ok) std::cerr << "row " << row << ": " << jac(row, 1) << " " << jac(row, 2) << "\n";
  return ok;
}

}  // namespace

// The first file holds three blocks of 100 entries; the fourth spill, which
// follows f1's marking, goes to the start of the second file. These run in a
// child process: the limit is process-wide.
TEST(JacobianSecondFile, MarkingBeforeTheMoveIsFoundInTheSecondFile) {
  auto run = [] {
    limit_file_size(350 * entry_bytes);
    BufferSizes sizes(100, 0);
    gradient_structure engine;
    dvar_vector v(start_at(2.0, 3.0));
    dvariable f1, f2, s = 0.0, t = 0.0;
    const int m1 = accumulate_until(s, v, 300 * entry_bytes);
    f1 << s;
    const bool not_yet_moved = !in_second_file();
    const int m2 = accumulate_until(t, v, 100 * entry_bytes, true);
    f2 << t + v(1);
    const bool moved = not_yet_moved && gradient_structure::GRAD_STACK1->end_pos1 == 300 * entry_bytes;
    dmatrix jac(1, 2, 1, 2);
    jacobcalc(2, jac);
    const bool ok = moved && rows_are(jac, 1, 3.0 * m1, 2.0 * m1) &&
                    rows_are(jac, 2, 3.0 * m2 + 1.0, 2.0 * m2);
    std::exit(ok ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// A recording that moved to the second file leaves its mark (end_pos1) behind;
// a later recording that stays in the first file and is marked at that very
// position must not be looked for in the second file, which holds old blocks.
TEST(JacobianSecondFile, EarlierMoveDoesNotMisleadALaterRecording) {
  auto run = [] {
    limit_file_size(350 * entry_bytes);
    BufferSizes sizes(100, 0);
    gradient_structure engine;
    dvar_vector v(start_at(2.0, 3.0));
    {
      dvariable s = 0.0;
      for (int k = 0; k < 150; ++k) s = s + v(1) * v(1);  // four spills
      dvector g(1, 2);
      gradcalc(2, g);
    }
    value(v(1)) = 2.0;  // the sweep left adjoints in the cells
    value(v(2)) = 3.0;
    const bool moved_before = gradient_structure::GRAD_STACK1->end_pos1 == 300 * entry_bytes;
    lift_file_size_limit();
    dvariable f1, s = 0.0, rest = 0.0;
    const int m = accumulate_until(s, v, 300 * entry_bytes);
    f1 << s;
    for (int k = 0; k < 300; ++k) rest = rest + v(1);
    dmatrix jac(1, 1, 1, 2);
    jacobcalc(2, jac);
    std::exit(moved_before && rows_are(jac, 1, 3.0 * m, 2.0 * m) ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST(Jacobian, ShapeErrorsAreReportedAndTheMatrixZeroedOrLeftAlone) {
  struct Case {
    int rmin, rmax, cmin, cmax;
    const char* message;
    double after;  // every element afterwards
  };
  const Case cases[] = {
      {0, 2, 1, 2, "Error in jacobcalc jacobian must have minimum valid index of 1\n", 0.0},
      {1, 1, 1, 2,
       "Error in jacobcalc jacobian must have maximumvalid index >= the number of dependent "
       "variables \n which is 2\n",
       0.0},
      {1, 2, 0, 2, "jacobian matrix minimum column index must equal 1 for all rows\n", 7.0},
      {1, 2, 1, 1, "jacobian matrix column size is less than the number of independent variables\n",
       7.0},
  };
  for (const Case& c : cases) {
    MarkedPair pair(16, 256, 8);
    dmatrix jac(c.rmin, c.rmax, c.cmin, c.cmax);
    jac = 7.0;
    testing::internal::CaptureStderr();
    jacobcalc(2, jac);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    for (int i = c.rmin; i <= c.rmax; ++i) {
      for (int j = c.cmin; j <= c.cmax; ++j) EXPECT_EQ(jac(i, j), c.after) << c.message;
    }
    // Nothing was consumed or spilled: a matrix of the right shape still works.
    EXPECT_EQ(depvar_count(), 2);
    dmatrix good = jacobian_of(pair);
    EXPECT_NEAR(good(1, 1), y_at, 1e-15);
    EXPECT_NEAR(good(2, 2), 1.0, 1e-15);
  }
}

// The same early return in a spilled recording: the marking came right after
// a spill, with nothing recorded since. The stacks must not be left pointing
// into the old recording's blocks, or the next sweep would replay them (and
// their vector products would pop what the new recording never saved).
TEST(Jacobian, EarlyReturnInASpilledRecordingLeavesTheStacksEmpty) {
  BufferSizes sizes(16, 0);
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvector ones(1, 2);
  ones = 1.0;
  dvariable f, s = 0.0;
  for (int k = 0; k < 50; ++k) s = s + elem_prod(v, ones)(1) * v(2);
  gradient_structure::GRAD_STACK1->write_grad_stack_buffer();
  gradient_structure::set_NO_DERIVATIVES();
  f << s;
  gradient_structure::set_YES_DERIVATIVES();
  dmatrix jac(1, 1, 1, 2);
  testing::internal::CaptureStderr();
  jacobcalc(2, jac);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(jac(1, 1), 0.0);
  dvariable g = v(1) * v(1) + v(2);
  dvector grad(1, 2);
  gradcalc(2, grad);
  EXPECT_EQ(grad(1), 4.0);
  EXPECT_EQ(grad(2), 1.0);
}

TEST(Jacobian, WithoutAnEngineTheMatrixIsZeroedAndTheFilesStayEmpty) {
  dmatrix jac(1, 2, 1, 2);
  jac = 7.0;
  jacobcalc(2, jac);
  EXPECT_EQ(jac(1, 1), 0.0);
  EXPECT_EQ(jac(2, 2), 0.0);
  {
    std::ofstream ofs("jac.txt");
    jacobcalc(2, ofs);
    uostream uos("jac.bin");
    jacobcalc(2, uos);
  }
  EXPECT_EQ(file_text("jac.txt"), "");
  EXPECT_EQ(file_text("jac.bin"), "");
}

// f2 is marked while recording is off, after the stack was reset, so nothing
// lies below its position: its row is zero and the Jacobian stops there. The
// registrations are consumed and saved values restored all the same.
TEST(Jacobian, EarlyReturnStillConsumesTheMarkingsAndRestoresValues) {
  const char* warning =
      "warning -- calling gradcalc when no calculations generating\n"
      "derivative information have occurred\n";
  for (int text_form : {0, 1}) {
    gradient_structure engine;
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    dvar_vector v(start_at(2.0, 3.0));
    dvariable f1, f2, f3, p = v(1) * v(2);
    f1 << p;
    reset_gradient_stack();
    gradient_structure::set_NO_DERIVATIVES();
    f2 << v(1);
    f3 << v(2);
    gradient_structure::set_YES_DERIVATIVES();
    dmatrix jac(1, 3, 1, 2);
    jac = 7.0;
    testing::internal::CaptureStderr();
    if (text_form) {
      std::ofstream ofs("jac.txt");
      jacobcalc(2, ofs);
    } else {
      jacobcalc(2, jac);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning);
    if (text_form) {
      EXPECT_EQ(file_text("jac.txt"), " 3 2\n");
    } else {
      EXPECT_EQ(jac(1, 1), 3.0);
      EXPECT_EQ(jac(1, 2), 2.0);
      // The warning's row and every later one are zeroed.
      for (int k = 2; k <= 3; ++k) {
        EXPECT_EQ(jac(k, 1), 0.0);
        EXPECT_EQ(jac(k, 2), 0.0);
      }
    }
    EXPECT_EQ(depvar_count(), 0);
    EXPECT_EQ(value(v(1)), 2.0);
    EXPECT_EQ(value(v(2)), 3.0);
    EXPECT_EQ(value(p), 6.0);
    EXPECT_EQ(gradient_structure::variables_save, nullptr);
    // The stacks are left empty, so a new recording differentiates alone.
    EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, gradient_structure::GRAD_STACK1->ptr_first);
    dvariable g = v(1) * v(1) + v(2);
    dvector grad(1, 2);
    gradcalc(2, grad);
    EXPECT_EQ(grad(1), 4.0);
    EXPECT_EQ(grad(2), 1.0);
  }
}

TEST(Jacobian, NoMarkedVariablesLeavesTheRecordingAlone) {
  BufferSizes sizes(16, 0);
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvariable s = 0.0;
  for (int k = 0; k < 50; ++k) s = s + v(1) * v(2);
  dmatrix jac(1, 1, 1, 2);
  jac = 7.0;
  jacobcalc(2, jac);
  EXPECT_EQ(jac(1, 1), 7.0);
  dvector g(1, 2);
  gradcalc(2, g);
  EXPECT_EQ(g(1), 150.0);
  EXPECT_EQ(g(2), 100.0);
}

TEST(DependentMarking, VectorMarksEachElementInIndexOrder) {
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvar_vector r(0, 1), f(0, 1);
  r(0) = v(1) * v(2);
  r(1) = v(1) + v(2);
  f << r;
  EXPECT_EQ(depvar_count(), 2);
  EXPECT_EQ(value(f(0)), 6.0);
  EXPECT_EQ(value(f(1)), 5.0);
  dmatrix jac(1, 2, 1, 2);
  jacobcalc(2, jac);
  EXPECT_EQ(jac(1, 1), 3.0);
  EXPECT_EQ(jac(1, 2), 2.0);
  EXPECT_EQ(jac(2, 1), 1.0);
  EXPECT_EQ(jac(2, 2), 1.0);
}

TEST(DependentMarkingDeathTest, VectorsOfDifferentBoundsAreFatal) {
  gradient_structure engine;
  dvar_vector a(1, 2), b(0, 1);
  EXPECT_FATAL(a << b, 21,
               " Incompatible bounds in dvar_vector& operator << (BOR_CONST dvar_vector& v1,"
               "_CONST dvar_vector& v2)\n");
}

TEST(DependentMarking, MatrixMarksRowByRow) {
  gradient_structure engine;
  dvar_vector v(start_at(2.0, 3.0));
  dvar_matrix r(1, 2, 0, 1), f(1, 2, 0, 1);
  r(1, 0) = v(1) * v(2);
  r(1, 1) = v(1) + v(2);
  r(2, 0) = v(1) * v(1);
  r(2, 1) = v(2);
  f << r;
  EXPECT_EQ(depvar_count(), 4);
  dmatrix jac(1, 4, 1, 2);
  jacobcalc(2, jac);
  const double expected[4][2] = {{3.0, 2.0}, {1.0, 1.0}, {4.0, 0.0}, {0.0, 1.0}};
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(jac(i, j), expected[i - 1][j - 1]) << i << "," << j;
  }
}

TEST(DependentMarkingDeathTest, MatricesOfDifferentRowsAreFatal) {
  gradient_structure engine;
  dvar_matrix a(1, 2, 1, 1), b(0, 1, 1, 1);
  EXPECT_FATAL(a << b, 21,
               " Incompatible bounds in dvar_matrix& operator << (BOR_CONST dvar_matrix& v1,"
               "_CONST dvar_matrix& v2)\n");
}
