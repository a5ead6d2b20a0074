// Small example: records f(x, y) = x*y + x/y - 3*x at (2, 3) and prints its
// value and its exact gradient from the reverse sweep.
#include <fvar.hpp>

#include <cstdio>

int main() {
  gradient_structure engine;
  independent_variables start(1, 2);
  start(1) = 2.0;
  start(2) = 3.0;
  dvar_vector x(start);
  dvariable f = x(1) * x(2) + x(1) / x(2) - 3.0 * x(1);
  const double value = ::value(f);
  dvector g(1, 2);
  gradcalc(2, g);
  std::printf("f(2, 3) = %.10g\n", value);
  std::printf("df/dx = %.10g (exact %.10g)\n", g(1), 3.0 + 1.0 / 3.0 - 3.0);
  std::printf("df/dy = %.10g (exact %.10g)\n", g(2), 2.0 - 2.0 / 9.0);
  return 0;
}
