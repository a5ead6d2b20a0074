// Funnels: a recording whose stretches are collapsed gives the gradient of the
// same recording made without funnels, with a smaller gradient stack; alone
// and nested, with operands in slots and in the array memory block, and with
// both stacks spilling to their files while a stretch is collapsed.
#include <fvar.hpp>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer_sizes.hpp"
#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

constexpr int nvar = 5;
constexpr int groups = 12;

// Entries on the gradient stack: those on the first file, those resident
// below the window and those of the window, wherever it is recorded.
long gradient_stack_entries() {
  const grad_stack* s = gradient_structure::GRAD_STACK1;
  return ::lseek(s->_GRADFILE_PTR, 0, SEEK_CUR) / static_cast<long>(sizeof(grad_stack_entry)) +
         (s->true_length - s->length) + (s->ptr - s->ptr_first);
}

// Entries at the end of the last recording made with and without funnels.
long entries_seen = 0;

// A group's term: slot and array-cell work, long enough that its stretch
// spans several blocks of a small gradient stack.
dvariable group_term(const dvar_vector& x, int g) {
  dvar_vector y = exp(x * (0.1 * g));
  dvariable s = sum(y);
  for (int round = 1; round <= 10; ++round) {
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) s += sin(x(i) * (g + round)) * y(i);
  }
  return log(s * s + 1.0);
}

// v = value, through a funnel when asked.
void add_term(dvariable& total, bool funnel, const std::function<dvariable()>& term) {
  if (!funnel) {
    total += term();
    return;
  }
  ad_begin_funnel();
  funnel_dvariable v;
  v = term();
  total += v;
}

using funnelled_function = std::function<dvariable(const dvar_vector&, bool funnel)>;

struct Case {
  const char* name;
  funnelled_function f;
};

dvariable finish(const dvariable& total) {
  entries_seen = gradient_stack_entries();
  return total;
}

const Case cases[] = {
    {"one funnel per group",
     [](const dvar_vector& x, bool funnel) {
       dvariable total = 0.0;
       for (int g = 1; g <= groups; ++g) add_term(total, funnel, [&] { return group_term(x, g); });
       return finish(total);
     }},
    // Each outer funnel holds inner ones whose values it goes on using.
    {"funnels nested in funnels",
     [](const dvar_vector& x, bool funnel) {
       dvariable total = 0.0;
       for (int g = 1; g <= groups; g += 3) {
         add_term(total, funnel, [&] {
           dvariable inner = 0.0;
           for (int h = g; h < g + 3; ++h) add_term(inner, funnel, [&] { return group_term(x, h); });
           return inner * inner + group_term(x, g) * inner;
         });
       }
       return finish(total);
     }},
    // A start that no funnel ends lies below the funnels and is passed over.
    {"start of a funnel never ended",
     [](const dvar_vector& x, bool funnel) {
       if (funnel) ad_begin_funnel();
       dvariable total = 0.0;
       for (int g = 1; g <= groups; ++g) add_term(total, funnel, [&] { return group_term(x, g); });
       return finish(total);
     }},
    // Operands copied into slots first: the funnel has no array partials.
    {"operands in slots only",
     [](const dvar_vector& x, bool funnel) {
       dvariable a = x(1), b = x(2), c = x(3);
       dvariable total = 0.0;
       for (int g = 1; g <= groups; ++g) {
         add_term(total, funnel, [&] { return exp(a * b * (0.1 * g)) + sin(c * g) * a; });
       }
       return finish(total);
     }},
    // A funnel that reads the earlier value of its own variable.
    {"funnel variable read by its next funnel",
     [](const dvar_vector& x, bool funnel) {
       dvariable total;
       if (funnel) {
         funnel_dvariable v;
         ad_begin_funnel();
         v = x(1) * x(2);
         ad_begin_funnel();
         v = v * sin(x(3)) + group_term(x, 2);
         total = v * x(4);
       } else {
         dvariable v = x(1) * x(2);
         v = v * sin(x(3)) + group_term(x, 2);
         total = v * x(4);
       }
       return finish(total);
     }},
    // An operand vector made before the funnel and freed inside it, at the
    // top of the array memory block.
    {"operand freed inside the funnel",
     [](const dvar_vector& x, bool funnel) {
       dvariable total = 0.0;
       for (int g = 1; g <= groups; ++g) {
         auto operand = std::make_unique<dvar_vector>(x * (0.5 * g));
         add_term(total, funnel, [&] {
           dvariable s = norm2(*operand);
           operand.reset();
           return sqrt(s + 1.0);
         });
       }
       return finish(total);
     }},
};

dvector point() {
  dvector x(1, nvar);
  for (int i = 1; i <= nvar; ++i) x(i) = 0.3 * i - 0.7;
  return x;
}

// The funnelled gradient against the plain one to 1e-12 (relative), and
// against central differences; the funnelled recording ends with fewer
// entries.
void expect_funnels_keep_the_gradient(const char* setting) {
  const dvector x = point();
  for (const Case& c : cases) {
    const std::string name = std::string(setting) + ", " + c.name;
    const recorded_function plain = [&](const dvar_vector& v) { return c.f(v, false); };
    const recorded_function funnelled = [&](const dvar_vector& v) { return c.f(v, true); };
    const dvector plain_gradient = recorded_gradient(plain, x);
    const long plain_entries = entries_seen;
    const dvector funnelled_gradient = recorded_gradient(funnelled, x);
    const long funnel_entries = entries_seen;
    for (int i = 1; i <= nvar; ++i) {
      EXPECT_NEAR(funnelled_gradient(i), plain_gradient(i), 1e-12 * std::fabs(plain_gradient(i)))
          << name << ", component " << i;
    }
    expect_gradient_agrees(name, funnelled, x);
    EXPECT_LT(funnel_entries, plain_entries) << name;
    std::cout << name << ": " << plain_entries << " entries without funnels, " << funnel_entries
              << " with\n";
  }
}

}  // namespace

TEST(Funnel, KeepsTheGradientWithAShorterGradientStack) {
  gradient_structure engine;
  expect_funnels_keep_the_gradient("buffers in memory");
}

// A 100-entry gradient stack and a 1000-byte derivative-information buffer:
// every group's stretch and the record of every funnel span several blocks.
TEST(Funnel, KeepsTheGradientWhenBothStacksSpill) {
  BufferSizes small(100, 1000);
  gradient_structure engine;
  expect_funnels_keep_the_gradient("stacks spilling");
  EXPECT_GT(::lseek(gradient_structure::GRAD_STACK1->_GRADFILE_PTR1, 0, SEEK_END), 0);
  EXPECT_GT(::lseek(gradient_structure::fp->file_ptr, 0, SEEK_END), 0);
}

// A funnel whose variable is the last result: the sweep seeds its entry.
TEST(Funnel, EndingARecordingIsSeededByTheSweep) {
  gradient_structure engine;
  dvector expected(1, nvar), got(1, nvar);
  for (bool funnel : {false, true}) {
    independent_variables start(1, nvar);
    start = point();
    dvar_vector x(start);
    if (funnel) {
      ad_begin_funnel();
      funnel_dvariable v;
      v = group_term(x, 3);
      gradcalc(nvar, got);
    } else {
      dvariable w;
      w = group_term(x, 3);
      gradcalc(nvar, expected);
    }
  }
  for (int i = 1; i <= nvar; ++i) EXPECT_NEAR(got(i), expected(i), 1e-12 * std::fabs(expected(i)));
}

TEST(Funnel, DoesNothingWithoutRecording) {
  gradient_structure engine;
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  testing::internal::CaptureStderr();
  funnel_gradcalc();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning -- calling funnel_gradcalc when no calculations generating\n"
            "derivative information have occurred\n");

  independent_variables start(1, 1);
  dvar_vector x(start);
  const grad_stack_entry* top = stack->ptr;
  gradient_structure::set_NO_DERIVATIVES();
  ad_begin_funnel();
  funnel_dvariable v;
  v = x(1) * x(1);
  gradient_structure::set_YES_DERIVATIVES();
  EXPECT_EQ(stack->ptr, top);
}

// A funnel must end with a scalar assignment: a vector operation's entry
// names no result to collapse for.
TEST(FunnelDeathTest, RefusesToEndAfterAVectorOperation) {
  auto run = [] {
    gradient_structure engine;
    independent_variables start(1, 2);
    dvar_vector x(start);
    ad_begin_funnel();
    dvar_vector y = exp(x);
    funnel_gradcalc();
  };
  EXPECT_FATAL(run(), 1, "funnel_gradcalc: the last recorded operation has no scalar result");
}
