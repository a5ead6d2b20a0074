// Records of three and four operands take two gradient-stack entries, and a
// spill may fall between them. Wherever the record lies against the blocks,
// the two gradient files and the entries that stay resident below the window,
// the sweep must give exactly the gradient of the same recording made without
// spilling, and that of the formula.
#include <fvar.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/resource.h>

#include "engine/gradient_stack.hpp"
#include "fatal_expect.hpp"

namespace {

constexpr int nvar = 4;
// Large enough that no recording of these tests spills.
constexpr long unspilled_buffer = 1L << 16;

// Where the record goes and how the stack is laid out around it.
struct Layout {
  long buffer_entries;
  long lower_at;      // entries recorded before the lower half
  long total;         // entries recorded in all
  long file_entries;  // entries a gradient file may hold; 0 for no limit
  const char* where;
};

// The partial derivative of a filler step. Eighths of small numbers, so every
// sum of them is exact whatever order the sweep adds them in.
double filler_weight(long step) { return 1.0 + static_cast<double>(step % 7) * 0.125; }
int filler_operand(long step) { return static_cast<int>(step % nvar) + 1; }

struct Sweep {
  dvector gradient{1, nvar};
  dvector formula{1, nvar};
  bool second_file_used;
};

// The two replays of a recording: the sweep of its last result, and the
// Jacobian's replay from where a dependent variable was marked.
enum class Replay { gradcalc, jacobcalc };

// Records f = r + sum of fillers, r = 2 s + 3 x1 + 5 x2 (+ 7 x3 with four
// operands), s = sum of fillers, each filler t += c x_i pushed as one
// entry in place on t; the record's lower half is entry lower_at. The
// Jacobian's row is that of f marked as the dependent variable at the end.
Sweep record_and_replay(const Layout& at, int operands, Replay replay) {
  independent_variables start(1, nvar);
  for (int i = 1; i <= nvar; ++i) start(i) = 0.5 * i;
  dvar_vector x(start);
  dvariable s, r;
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  long recorded = stack->ptr - stack->true_ptr_first;
  Sweep sweep;
  dvector& expected = sweep.formula;
  expected = 0.0;

  auto push_fillers_onto = [&](dvariable& t, double adjoint, long until) {
    for (; recorded < until; ++recorded) {
      const int i = filler_operand(recorded);
      const double c = filler_weight(recorded);
      stack->set_gradient_stack(default_evaluation, t.xadr(), t.xadr(), 1.0, x(i).xadr(), c);
      expected(i) += adjoint * c;
    }
  };
  // s's adjoint in the sweep is r's partial derivative with respect to s.
  push_fillers_onto(s, 2.0, at.lower_at);
  const double m[] = {2.0, 3.0, 5.0, 7.0};
  if (operands == 3) {
    stack->set_gradient_stack(default_evaluation3ind, r.xadr(), s.xadr(), m[0], x(1).xadr(), m[1],
                              x(2).xadr(), m[2]);
  } else {
    stack->set_gradient_stack(default_evaluation4ind, r.xadr(), s.xadr(), m[0], x(1).xadr(), m[1],
                              x(2).xadr(), m[2], x(3).xadr(), m[3]);
  }
  for (int i = 1; i < operands; ++i) expected(i) += m[i];
  recorded += 2;
  push_fillers_onto(r, 1.0, at.total);

  sweep.second_file_used = stack->_GRADFILE_PTR == stack->_GRADFILE_PTR2;
  if (replay == Replay::gradcalc) {
    gradcalc(nvar, sweep.gradient);
  } else {
    dvariable f;
    f << r;
    dmatrix jacobian(1, 1, 1, nvar);
    jacobcalc(nvar, jacobian);
    sweep.gradient = jacobian(1);
  }
  return sweep;
}

// The sweep of the last of rounds recordings in one engine: every recording
// but the first writes over what the spill files already hold and replays
// the blocks in place in the files' mappings.
Sweep recorded_gradient(long buffer_entries, const Layout& at, int operands, Replay replay,
                        int rounds) {
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(buffer_entries);
  gradient_structure engine;
  Sweep sweep;
  for (int round = 0; round < rounds; ++round) sweep = record_and_replay(at, operands, replay);
  return sweep;
}

std::string as_text(const dvector& v) {
  std::string text;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) text += " " + std::to_string(v(i));
  return text;
}

// Both checks in one place, so a child process can make them too: the spilled
// sweep equals the unspilled one bit for bit, and both equal the formula. The
// second file is used exactly when the layout limits the files.
bool replays_like_the_unspilled_recording(const Layout& at, int operands, Replay replay,
                                          int rounds = 1) {
  const Sweep unspilled = recorded_gradient(unspilled_buffer, at, operands, replay, 1);
  const Sweep spilled = recorded_gradient(at.buffer_entries, at, operands, replay, rounds);
  bool alike = spilled.second_file_used == (at.file_entries > 0);
  for (int i = 1; i <= nvar; ++i) {
    alike = alike && spilled.gradient(i) == unspilled.gradient(i) &&
            spilled.gradient(i) == spilled.formula(i);
  }
  if (!alike) {
    std::cerr << at.where << ", " << operands << " operands, " << rounds << " rounds, "
              << (replay == Replay::gradcalc ? "gradcalc" : "jacobcalc") << ": spilled"
              << as_text(spilled.gradient) << ", unspilled" << as_text(unspilled.gradient)
              << ", formula" << as_text(spilled.formula) << ", second file used "
              << spilled.second_file_used << "\n";
  }
  return alike;
}

// A buffer of 100 entries spills whole: blocks hold entries 0-99, 100-199,
// and a recording of 260 keeps 200-259 in memory. A buffer of 10001 keeps
// entries 0-5000 resident after its first spill; its blocks hold 5001-10000,
// 10001-15000, and a recording of 17000 keeps 15001-16999 in memory. The
// default buffer keeps 0-34999 resident.
const Layout layouts[] = {
    {100, 98, 260, 0, "both halves at the end of a block"},
    {100, 99, 260, 0, "halves in two blocks on file"},
    {100, 100, 260, 0, "both halves at the start of a block"},
    {100, 199, 260, 0, "lower half on file, upper half in memory"},
    {100, 258, 260, 0, "record on top of the stack"},
    {10001, 4999, 17000, 0, "both halves resident"},
    {10001, 5000, 17000, 0, "lower half resident, upper half in the first block"},
    {10001, 10000, 17000, 0, "halves in two windows on file"},
    {10001, 15000, 17000, 0, "lower half on file, upper half in the window"},
    {40000, 34999, 45000, 0, "lower half resident in the default buffer"},
};

// Each file holds three and a half blocks of 100, or two and a half of 5000:
// the spill that finds no room goes to the second file, which keeps room for
// the block the Jacobian puts on file before its replay.
const Layout layouts_over_two_files[] = {
    {100, 299, 560, 350, "halves in the first and second files"},
    {100, 499, 560, 350, "lower half in the second file, upper half in memory"},
    {10001, 15000, 22000, 12500, "halves of windows in the first and second files"},
    {10001, 5000, 22000, 12500, "lower half resident below two files"},
};

}  // namespace

TEST(TwoEntryRecordAtBoundaries, ReplaysAlikeWhereverASpillFalls) {
  for (const Layout& at : layouts) {
    for (int operands : {3, 4}) {
      for (Replay replay : {Replay::gradcalc, Replay::jacobcalc}) {
        EXPECT_TRUE(replays_like_the_unspilled_recording(at, operands, replay));
      }
    }
  }
}

TEST(TwoEntryRecordAtBoundaries, ReplaysAlikeWhenRecordedAgainOverTheSpillFiles) {
  for (const Layout& at : layouts) {
    for (int operands : {3, 4}) {
      for (Replay replay : {Replay::gradcalc, Replay::jacobcalc}) {
        EXPECT_TRUE(replays_like_the_unspilled_recording(at, operands, replay, 3));
      }
    }
  }
}

// The file size limit is process-wide, so each layout runs in a child.
TEST(TwoEntryRecordAtBoundariesDeathTest, ReplaysAlikeAcrossTheSecondGradientFile) {
  for (const Layout& at : layouts_over_two_files) {
    auto run = [&at] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlim_t bytes = at.file_entries * sizeof(grad_stack_entry);
      rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      bool ok = true;
      for (int operands : {3, 4}) {
        for (Replay replay : {Replay::gradcalc, Replay::jacobcalc}) {
          for (int rounds : {1, 3}) {
            ok = replays_like_the_unspilled_recording(at, operands, replay, rounds) && ok;
          }
        }
      }
      std::exit(ok ? 0 : 3);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "") << at.where;
  }
}
