// log Gamma and log-factorials of constants, by the six-term Lanczos series.
#include "special/log_gamma.hpp"

#include "special/log_gamma_series.hpp"

double gammln(double z) { return log_gamma_series::six_term_log_gamma(z); }

double factln(double n) { return gammln(n + 1.0); }

namespace {
template <double (*f)(double)>
dvector elementwise(const dvector& z) {
  dvector r(z.indexmin(), z.indexmax());
  for (int i = z.indexmin(); i <= z.indexmax(); ++i) r.elem(i) = f(z.elem(i));
  return r;
}
}  // namespace

dvector gammln(const dvector& z) { return elementwise<gammln>(z); }

dvector factln(const dvector& n) { return elementwise<factln>(n); }
