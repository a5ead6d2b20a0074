// The interactive derivative checker, driven as a minimiser drives it: in a
// child process whose standard input is a file of prepared answers, a small
// reverse-communication loop evaluates a known function wherever the checker
// asks. The tests read back what the child left: the evaluations it was asked
// for, the comparisons handed to the output hook, the console and the files
// "derivatives" and "ders.dat"; the exit status says how the session ended.
#include <fvar.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_expect.hpp"

namespace {

// Exit statuses of the driver; the checker itself ends the program with 0.
constexpr int left_status = 10;       // derch handed back -1
constexpr int reentered_status = 11;  // an entry after leaving came back
constexpr int spinning_status = 12;   // far more evaluations than any session needs
// derch stopped asking for evaluations with an ireturn other than -1.
constexpr int bad_protocol_status = 13;

// The lists count from 0 while the vectors given to derch count from 1, so drive_checker shifts by
// one. The gradient is whatever the checker should be told, and need not be the true one.
struct checked_function {
  std::function<double(const dvector&)> value;
  std::vector<double> start;
  std::vector<double> gradient;  // the "analytical" gradient handed to the checker
};

// f = x1^2 + 3 x2 at (1, 1).
checked_function square_plus_linear() {
  // At (1, 1) the value is 1 + 3 = 4 and the gradient is (2 * 1, 3) = (2, 3), which the tests
  // below expect in the logs.
  return {[](const dvector& x) { return x(1) * x(1) + 3 * x(2); }, {1, 1}, {2, 3}};
}

// Stays null until drive_checker opens it, and logging_printf logs nothing while it is null.
std::FILE* comparison_log = nullptr;

// The output hook of the child: prints as printf does, and logs the values of
// each comparison line at full precision.
int logging_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // vprintf uses up the list it is given, so it gets the copy, and the original is still at its
  // first argument for the reads below.
  va_copy(copy, args);
  const int written = std::vprintf(format, copy);
  va_end(copy);
  if (comparison_log && std::strstr(format, "; %5d")) {
    // The reads must follow the order and types of the comparison format: four doubles, then an
    // int. The index is then logged first.
    const double x = va_arg(args, double);
    const double f = va_arg(args, double);
    const double g = va_arg(args, double);
    const double d = va_arg(args, double);
    const int i = va_arg(args, int);
    std::fprintf(comparison_log, "%d %.17g %.17g %.17g %.17g\n", i, x, f, g, d);
    // Flushed at once because _Exit, used when a session spins or breaks the protocol, does not
    // write out buffered text.
    std::fflush(comparison_log);
  }
  va_end(args);
  return written;
}

// The minimiser's side of the protocol, run in the child: answers on standard
// input, console to "console", evaluations to "evaluations" (ireturn, derchflag,
// derch_stepsize and the point), comparisons to "comparisons".
[[noreturn]] void drive_checker(const checked_function& fn, bool reenter, bool silent_hook) {
  // Status 2 is expected by no test, so a failure to redirect shows up as a wrong exit status.
  if (!std::freopen("answers", "r", stdin) || !std::freopen("console", "w", stdout)) std::_Exit(2);
  comparison_log = std::fopen("comparisons", "w");
  ad_printf = silent_hook ? nullptr : logging_printf;
  std::ofstream log("evaluations");
  // Seventeen significant digits let a double survive the trip through text, so the tests can
  // compare logged points exactly.
  log.precision(17);

  const int n = static_cast<int>(fn.start.size());
  independent_variables x(1, n);
  dvector g(1, n);
  for (int k = 1; k <= n; ++k) {
    x(k) = fn.start[k - 1];
    g(k) = fn.gradient[k - 1];
  }
  double f = fn.value(x);
  // A session is entered with 3. derch then answers 4 or 5 to ask for the function at the point it
  // has put in x, and another value ends the loop.
  int ireturn = 3;
  for (int calls = 0;; ++calls) {
    if (calls > 1000) std::_Exit(spinning_status);
    derch(f, x, g, n, ireturn);
    if (ireturn != 4 && ireturn != 5) break;
    log << ireturn << ' ' << derchflag << ' ' << derch_stepsize;
    for (int k = 1; k <= n; ++k) log << ' ' << x(k);
    // The flush is needed: derch may end the program from inside a call, and exit does not destroy
    // this local stream, so buffered lines would be lost.
    log << std::endl;
    // The new value goes back to derch on the next call, with ireturn left as derch set it.
    f = fn.value(x);
  }
  if (ireturn != -1) std::_Exit(bad_protocol_status);
  // Written only when derch handed back -1. It records the value, flag and point as derch left
  // them, so a test can see whether they were restored.
  log << "left " << f << ' ' << derchflag;
  for (int k = 1; k <= n; ++k) log << ' ' << x(k);
  log << std::endl;
  if (reenter) {
    ireturn = 3;
    // This call is expected to end the program itself, with status 0. Reaching the next line means
    // that it returned.
    derch(f, x, g, n, ireturn);
    std::exit(reentered_status);
  }
  std::exit(left_status);
}

// A file that does not exist reads as an empty string, so a comparison with "" also holds when the
// file was not made.
std::string read_file(const char* name) {
  std::ifstream in(name);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> read_lines(const char* name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Stops at the first word that is not a number. A line starting with "left" or "**" therefore
// gives an empty list.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class Checker : public ::testing::Test {
 protected:
  // The tests use fixed file names in the working directory, so leftovers of an earlier test are
  // removed before they can be read as results of this one.
  void SetUp() override {
    for (const char* name :
         {"answers", "console", "evaluations", "comparisons", "derivatives", "ders.dat"}) {
      std::remove(name);
    }
  }
  // The temporary stream is closed at the end of the statement, so the answers are complete on
  // disk before the child opens them.
  void answer(const std::string& text) { std::ofstream("answers") << text; }
  std::vector<std::string> evaluations() {
    std::vector<std::string> lines = read_lines("evaluations");
    // Drops the closing "left" line, which is not an evaluation, so the count is right whether
    // derch returned or ended the program.
    if (!lines.empty() && lines.back().rfind("left", 0) == 0) lines.pop_back();
    return lines;
  }
};

TEST_F(Checker, QuitAtTheFirstPromptLeavesPointAndValueAndTheNextEntryEndsTheProgram) {
  answer("-1\n");
  EXPECT_EXIT(drive_checker(square_plus_linear(), true, false), ::testing::ExitedWithCode(0), "");
  const std::vector<std::string> log = read_lines("evaluations");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "left 4 0 1 1");
  const std::string console = read_file("console");
  // The driver enters derch twice. The summary is expected both times but the prompt only once, so
  // the second entry must end before it asks anything.
  EXPECT_EQ(count_of(console, "maxind = 2 maxg = 3\n"), 2) << console;
  EXPECT_EQ(count_of(console,
                     "\n Enter index (1 ... 2) of derivative to check."
                     "  To check all derivatives, enter 0:   To quit  enter -1: "),
            1)
      << console;
  // Each line holds an index, its derivative and the negated magnitude. Ascending order of the
  // last column puts the largest magnitude first: -3 before -2.
  EXPECT_EQ(read_file("derivatives"), " 2 3 -3\n 1 2 -2\n");
}

TEST_F(Checker, ChecksOneElementByCentralDifferencesAndRestoresThePoint) {
  // Element 2, then the step, then -1 at the second index prompt to leave.
  answer("2\n1e-6\n-1\n");
  EXPECT_EXIT(drive_checker(square_plus_linear(), false, false),
              ::testing::ExitedWithCode(left_status), "");
  const std::vector<std::string> log = read_lines("evaluations");
  ASSERT_EQ(log.size(), 3u);
  const std::vector<double> plus = numbers(log[0]);
  const std::vector<double> minus = numbers(log[1]);
  ASSERT_EQ(plus.size(), 5u);
  ASSERT_EQ(minus.size(), 5u);
  // Request 4 goes with flag 1 and the point moved up by the step; request 5 goes with flag -1 and
  // the point moved down. Only coordinate 2 moves.
  EXPECT_EQ(plus[0], 4);
  EXPECT_EQ(plus[1], 1);  // derchflag
  EXPECT_EQ(plus[2], 1e-6);
  EXPECT_EQ(plus[3], 1);
  EXPECT_EQ(plus[4], 1 + 1e-6);
  EXPECT_EQ(minus[0], 5);
  EXPECT_EQ(minus[1], -1);
  EXPECT_EQ(minus[2], 1e-6);
  EXPECT_EQ(minus[3], 1);
  EXPECT_EQ(minus[4], 1 - 1e-6);
  EXPECT_EQ(log[2], "left 4 0 1 1");

  const std::vector<double> compared = numbers(read_file("comparisons"));
  ASSERT_EQ(compared.size(), 5u);
  EXPECT_EQ(compared[0], 2);  // i
  EXPECT_EQ(compared[1], 1);  // x[i], restored
  EXPECT_EQ(compared[2], 4);  // f, restored
  EXPECT_EQ(compared[3], 3);  // analytical
  // The values at 1 + h and 1 - h are 4 + 3h and 4 - 3h, and their difference over 2h is 3. The
  // tolerance is for rounding only.
  EXPECT_NEAR(compared[4], 3, 1e-6);

  const std::string console = read_file("console");
  EXPECT_NE(console.find("   Enter step size (to quit derivative checker, enter 0): "),
            std::string::npos);
  EXPECT_NE(console.find("\n       X           Function     Analytical     Finite Diff;  Index\n"),
            std::string::npos);
  EXPECT_NE(console.find("   1.00000e+00   4.00000e+00   3.00000e+00   3.00000e+00 ;     2 \n"),
            std::string::npos)
      << console;
  EXPECT_EQ(count_of(console, "Enter index"), 2);
  EXPECT_EQ(read_file("ders.dat"), "");  // not made for a single element
}

struct OrderCase {
  const char* name;
  const char* order_answer;
  std::vector<int> elements;
};

class CheckAll : public Checker, public ::testing::WithParamInterface<OrderCase> {};

// f = 0.5 x1 - 3 x2 + x3^2 at (1, 1, 1): the gradient (0.5, -3, 2), so by
// decreasing magnitude the elements come 2, 3, 1.
TEST_P(CheckAll, WritesEveryElementToDersDatAndEndsTheProgram) {
  const checked_function fn{[](const dvector& x) { return 0.5 * x(1) - 3 * x(2) + x(3) * x(3); },
                            {1, 1, 1},
                            {0.5, -3, 2}};
  // Answer 0 selects all elements, then come the step and the order. No -1 follows, because this
  // path ends the program by itself.
  answer(std::string("0\n1e-4\n") + GetParam().order_answer + "\n");
  EXPECT_EXIT(drive_checker(fn, false, false), ::testing::ExitedWithCode(0), "");
  const std::vector<int>& elements = GetParam().elements;

  // This file is sorted by magnitude under both order answers; the answer affects only the order
  // of the checks and of ders.dat.
  EXPECT_EQ(read_file("derivatives"), " 2 -3 -3\n 3 2 -2\n 1 0.5 -0.5\n");

  const std::vector<std::string> ders = read_lines("ders.dat");
  ASSERT_EQ(ders.size(), 5u);
  EXPECT_EQ(ders[0], "      index  analytical        finite     % error ");
  EXPECT_EQ(ders[1], "                              difference ");
  for (int k = 0; k < 3; ++k) {
    const std::vector<double> v = numbers(ders[k + 2]);
    // Four numbers are found only because no line is flagged: a leading "**" would stop the
    // parsing.
    ASSERT_EQ(v.size(), 4u) << ders[k + 2];
    const int i = elements[k];
    EXPECT_EQ(v[0], i);
    EXPECT_EQ(v[1], fn.gradient[i - 1]);
    // The central difference of x3^2 is ((1 + h)^2 - (1 - h)^2) / 2h = 2 for every h, so even the
    // curved term leaves only rounding error.
    EXPECT_NEAR(v[2], fn.gradient[i - 1], 1e-6);
    EXPECT_LT(v[3], 1e-6);
    EXPECT_EQ(ders[k + 2].substr(0, 4), "    ");
  }

  // Each element is perturbed up, then down, and restored before the next.
  const std::vector<std::string> log = evaluations();
  ASSERT_EQ(log.size(), 6u);
  for (int k = 0; k < 3; ++k) {
    const int i = elements[k];
    for (int side = 0; side < 2; ++side) {
      // Lines come in pairs, up at 2k and down at 2k + 1. Three leading fields precede the point,
      // so coordinate c sits at position 2 + c.
      const std::vector<double> point = numbers(log[2 * k + side]);
      ASSERT_EQ(point.size(), 6u);
      for (int c = 1; c <= 3; ++c) {
        const double expected = c != i ? 1.0 : side == 0 ? 1 + 1e-4 : 1 - 1e-4;
        EXPECT_EQ(point[2 + c], expected) << "element " << i << " coordinate " << c;
      }
    }
  }

  const std::string console = read_file("console");
  EXPECT_NE(console.find("\n   Checking all derivatives. Press X to terminate checking.\n"),
            std::string::npos);
  EXPECT_NE(console.find("\n   If you want the derivatives approximated in order\n"
                         "   of decreasing magnitude enter 1\n   Else enter 0\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("maxind = 2 maxg = 3\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Orders, CheckAll,
                         ::testing::Values(OrderCase{"ByDecreasingMagnitude", "1", {2, 3, 1}},
                                           OrderCase{"ByIndex", "0", {1, 2, 3}}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                           return std::string(info.param.name);
                         });

// Analytical derivatives of 1 against finite differences 1.002 and 1.0005.
TEST_F(Checker, FlagsRelativeErrorsAboveOneInAThousand) {
  const checked_function fn{
      [](const dvector& x) { return 1.002 * x(1) + 1.0005 * x(2); }, {1, 1}, {1, 1}};
  // The last 0 asks for index order, so line k of the table belongs to element k + 1.
  answer("0\n1e-3\n0\n");
  EXPECT_EXIT(drive_checker(fn, false, true), ::testing::ExitedWithCode(0), "");
  const std::vector<std::string> ders = read_lines("ders.dat");
  ASSERT_EQ(ders.size(), 4u);
  const double finite[] = {1.002, 1.0005};
  for (int k = 0; k < 2; ++k) {
    const std::string& line = ders[k + 2];
    // The columns are fixed: 4 for the flag, 2 + 4 for the index, and three numbers of 12 with 2
    // blanks before each, 52 in all. They are cut out by position because numbers() cannot read a
    // flagged line.
    ASSERT_EQ(line.size(), 52u) << line;
    EXPECT_EQ(line.substr(0, 4), k == 0 ? " ** " : "    ");
    EXPECT_EQ(line.substr(4, 2), "  ");
    EXPECT_EQ(line.substr(6, 4), k == 0 ? "   1" : "   2");
    EXPECT_EQ(line.substr(10, 2), "  ");
    EXPECT_EQ(line.substr(12, 12), "           1");
    EXPECT_NEAR(std::stod(line.substr(26, 12)), finite[k], 1e-5);
    // The last column is a plain ratio with 1e-6 added to the divisor: 0.002 / 1.000001 for
    // element 1, above the limit of 0.001, and 0.0005 / 1.000001 for element 2, below it.
    EXPECT_NEAR(std::stod(line.substr(40, 12)), (finite[k] - 1) / (1 + 1e-6), 1e-6);
  }
  // Without the output hook the console shows no comparison lines.
  EXPECT_EQ(read_file("console").find(" ; "), std::string::npos);
}

// Status 0 means that the program ended inside derch, left_status that derch returned -1. The
// evaluations are its requests, two per checked element, and the prompts count only the question
// for an index.
struct SessionCase {
  const char* name;
  const char* answers;
  int status;
  int evaluations;
  int prompts;
};

class Sessions : public Checker, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(Sessions, EndOrLeaveAsAnswered) {
  const SessionCase& c = GetParam();
  answer(c.answers);
  EXPECT_EXIT(drive_checker(square_plus_linear(), false, false),
              ::testing::ExitedWithCode(c.status), "");
  EXPECT_EQ(static_cast<int>(evaluations().size()), c.evaluations);
  EXPECT_EQ(count_of(read_file("console"), "Enter index (1 ... 2)"), c.prompts);
  // Only a session that returned has a "left" line to check, and it must show the starting value
  // and point however the answers ran out.
  if (c.status == left_status) {
    const std::vector<std::string> log = read_lines("evaluations");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "left 4 0 1 1");
  }
}

// A step of zero or less ends the program, whereas missing or unreadable input hands control back.
// A refused index costs one more prompt: 3 and -2 are refused and -1 accepted, so three prompts.
// After a checked element the question comes again, which gives two prompts when input ends there.
INSTANTIATE_TEST_SUITE_P(
    Answers, Sessions,
    ::testing::Values(
        SessionCase{"StepZeroEndsTheProgram", "1\n0\n", 0, 0, 1},
        SessionCase{"NegativeStepEndsTheProgram", "0\n-1e-3\n", 0, 0, 1},
        SessionCase{"EndOfInputAtTheIndexLeaves", "", left_status, 0, 1},
        SessionCase{"UnreadableIndexLeaves", "two\n", left_status, 0, 1},
        SessionCase{"EndOfInputAtTheStepLeaves", "1\n", left_status, 0, 1},
        SessionCase{"UnreadableStepLeaves", "1\nsmall\n", left_status, 0, 1},
        SessionCase{"EndOfInputAtTheOrderLeaves", "0\n1e-3\n", left_status, 0, 1},
        SessionCase{"EndOfInputAfterAnElementLeaves", "1\n1e-3\n", left_status, 2, 2},
        SessionCase{"IndexOutsideTheRangeIsAskedAgain", "3\n-2\n-1\n", left_status, 0, 3},
        SessionCase{"ElementAfterARefusedIndexIsChecked", "5\n1\n1e-6\n-1\n", left_status, 2, 3}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

}  // namespace
