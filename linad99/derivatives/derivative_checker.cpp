// The derivative checker as a small state machine between calls: entry (rank
// the gradient, show the largest element), prompt (which element, which step),
// then for each element two perturbed evaluations by the caller, x + s and
// x - s, whose central difference (f1 - f2) / 2s is compared with the
// analytical derivative. Answers that cannot be read, or an ended input, mean
// the user has left, so a checker fed from a closed input never spins.
#include "derivatives/derivative_checker.hpp"

#include "io/text_array_io.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <vector>

#include "arith/dmatrix_reshaping.hpp"
#include "arith/sort.hpp"
#include "containers/dmatrix.hpp"
#include "engine/exit_hooks.hpp"

int derchflag = 0;
double derch_stepsize = 0.0;

namespace {

// What the checker keeps between calls. The gradient copy and the order are
// indexed 1..n like the variables (element 0 unused).
struct checker_state {
  std::vector<double> g;
  std::vector<int> order;  // order[k]: the element with the k-th largest |g|
  int i = 0;               // element being checked
  int counter = 0;         // position in the range being checked
  int first = 0;
  int last = 0;
  int j = 1;  // the last index entered; <= 0 once all were checked or the user left
  double s = 0.0;
  double xsave = 0.0;
  double fsave = 0.0;
  double f1 = 0.0;
  double f2 = 0.0;
  double d = 0.0;
  bool by_magnitude = false;
  std::ofstream ders;
};

checker_state& state() {
  static checker_state st;
  return st;
}

constexpr double flag_threshold = 0.001;


// Entry: keep g, write "derivatives" (positions, g and -|g| sorted by the last,
// so by decreasing magnitude), show the largest element, keep the order.
void enter(checker_state& st, const dvector& g, int n) {
  const int top = std::max(n, g.indexmax());
  st.g.assign(static_cast<std::size_t>(std::max(top, 0)) + 1, 0.0);
  for (int k = std::max(1, g.indexmin()); k <= g.indexmax(); ++k) st.g[k] = g.elem(k);
  st.order.assign(st.g.size(), 0);

  std::ofstream table("derivatives");
  if (!table) std::cerr << "Error opening file derivatives\n";
  if (n >= 1) {
    dmatrix tmp(1, 3, 1, n);
    tmp(1).fill_seqadd(1, 1);
    for (int k = 1; k <= n; ++k) {
      tmp(2, k) = st.g[k];
      tmp(3, k) = -std::fabs(st.g[k]);
    }
    const dmatrix ranked = sort(trans(tmp), 3, 60);
    table << ranked << std::endl;
    for (int k = 1; k <= n; ++k) st.order[k] = static_cast<int>(ranked(k, 1));
  } else {
    table << std::endl;
  }

  int maxind = 0;
  double maxg = 0.0;
  for (int k = 1; k <= n; ++k) {
    if (maxind == 0 || std::fabs(st.g[k]) > maxg) {
      maxind = k;
      maxg = std::fabs(st.g[k]);
    }
  }
  std::cout << "maxind = " << maxind << " maxg = " << maxg << std::endl;
}

// The user has left: the caller resumes, and the next entry ends the program.
void leave(checker_state& st, int& ireturn) {
  st.j = -1;
  ireturn = -1;
}

// Ends the program; a host whose exit hook returns gets ireturn -1.
void finish(int& ireturn) {
  std::cout.flush();
  ad_exit(0);
  ireturn = -1;
}

// Asks which elements and which step. True when a range is ready to check;
// false with ireturn -1 when the user left (or the program did not end).
bool prompt(checker_state& st, int n, int& ireturn) {
  if (st.j <= 0) {
    finish(ireturn);
    return false;
  }
  for (;;) {
    std::cout << "\n Enter index (1 ... " << n << ") of derivative to check.";
    std::cout << "  To check all derivatives, enter 0: ";
    std::cout << "  To quit  enter -1: ";
    std::cout.flush();
    int answer = 0;
    if (!(std::cin >> answer)) {
      leave(st, ireturn);
      return false;
    }
    if (answer >= -1 && answer <= n) {
      st.j = answer;
      break;
    }
  }
  if (st.j == -1) {
    leave(st, ireturn);
    return false;
  }
  if (st.j != 0) {
    st.first = st.last = st.j;
    st.by_magnitude = false;
  } else {
    std::cout << "\n   Checking all derivatives. Press X to terminate checking.\n";
    st.ders.close();
    st.ders.clear();
    st.ders.open("ders.dat");
    if (!st.ders) std::cerr << "Error opening file ders.dat\n";
    st.ders << "      index  analytical        finite     % error " << std::endl;
    st.ders << "                              difference " << std::endl;
    st.first = 1;
    st.last = n;
  }

  std::cout << "   Enter step size (to quit derivative checker, enter 0): ";
  std::cout.flush();
  if (!(std::cin >> st.s)) {
    leave(st, ireturn);
    return false;
  }
  if (st.s <= 0) {
    finish(ireturn);
    return false;
  }

  if (st.j == 0) {
    std::cout << std::endl;
    std::cout << "   If you want the derivatives approximated in order" << std::endl;
    std::cout << "   of decreasing magnitude enter 1" << std::endl;
    std::cout << "   Else enter 0" << std::endl;
    int switch_answer = 0;
    if (!(std::cin >> switch_answer)) {
      leave(st, ireturn);
      return false;
    }
    st.by_magnitude = switch_answer == 1;
  }

  std::cout << "\n       X           Function     Analytical     Finite Diff;  Index" << std::endl;
  st.counter = st.first;
  return true;
}

// Hands the caller x + s for the next element of the range; false when the
// range is done.
bool perturb_next(checker_state& st, double& f, independent_variables& x, int& ireturn) {
  if (st.counter > st.last) return false;
  st.i = st.by_magnitude ? st.order[st.counter] : st.counter;
  derch_stepsize = st.s;
  derchflag = 1;
  st.xsave = x[st.i];
  x[st.i] = st.xsave + st.s;
  st.fsave = f;
  ireturn = 4;
  return true;
}

// Prompts and starts ranges until the caller has an evaluation to do or the
// user has left.
void ask_and_start(checker_state& st, double& f, independent_variables& x, int n, int& ireturn) {
  while (prompt(st, n, ireturn)) {
    if (perturb_next(st, f, x, ireturn)) return;
  }
}

// Both evaluations are in: restore x and f, report the comparison.
void compare(checker_state& st, double& f, independent_variables& x) {
  st.f2 = f;
  f = st.fsave;
  x[st.i] = st.xsave;
  st.d = (st.f1 - st.f2) / (2.0 * st.s);
  derchflag = 0;

  const double analytical = st.g[st.i];
  if (st.ders.is_open()) {
    const double error = std::fabs(st.d - analytical) / (std::fabs(analytical) + 1e-6);
    st.ders << (error > flag_threshold ? " ** " : "    ") << "  " << std::setw(4) << st.i << "  "
            << std::setw(12) << analytical << "  " << std::setw(12) << st.d << "  " << std::setw(12)
            << error << std::endl;
  }
  if (ad_printf) {
    ad_printf("  %12.5e  %12.5e  %12.5e  %12.5e ; %5d \n", x[st.i], f, analytical, st.d, st.i);
    std::fflush(stdout);
  }
}

}  // namespace

void derch(const double& f_in, const independent_variables& x_in, const dvector& g, const int& n,
           const int& ireturn_in) {
  double& f = const_cast<double&>(f_in);
  independent_variables& x = const_cast<independent_variables&>(x_in);
  int& ireturn = const_cast<int&>(ireturn_in);
  checker_state& st = state();

  if (ireturn == 4) {
    derch_stepsize = st.s;
    derchflag = -1;
    st.f1 = f;
    x[st.i] = st.xsave - st.s;
    ireturn = 5;
    return;
  }
  if (ireturn == 5) {
    compare(st, f, x);
    ++st.counter;
    if (perturb_next(st, f, x, ireturn)) return;
    ask_and_start(st, f, x, n, ireturn);
    return;
  }
  enter(st, g, n);
  ask_and_start(st, f, x, n, ireturn);
}
