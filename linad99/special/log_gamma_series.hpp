// The two Lanczos series for log Gamma(z), z > 0, that every log-gamma form
// evaluates. The six-term series (absolute error about 1e-10) serves the
// constants and the functions built on them; it is a template so that the
// incomplete gamma function can carry its derivatives in a forward-mode type
// and stay the same function as its double form. The nine-term series (error
// near 1e-15, valid from z = 0.5) serves the variables.
#pragma once

#include <cmath>

namespace log_gamma_series {

// With x = z - 1 and t = x + 5.5:
//   log Gamma(z) = log(2.50662827465 s) - (t - (x + 0.5) log t),
//   s = 1 + sum_k c_k/(x + k), k = 1..6,
// the denominators formed by adding 1 to the previous one.
constexpr double six_term[] = {76.18009173,    -86.50532033,   24.01409822,
                               -1.231739516, 0.00120858003, -5.36382e-6};

template <class T>
T six_term_log_gamma(const T& z) {
  using std::log;
  const T x = z - 1.0;
  const T t = x + 5.5;
  T denominator = x;
  T s(1.0);
  for (const double c : six_term) {
    denominator = denominator + 1.0;
    s = s + c / denominator;
  }
  return log(2.50662827465 * s) - (t - (x + 0.5) * log(t));
}

// With x = z - 1 and t = x + 7.5:
//   log Gamma(z) = (x + 0.5) log t + log(2 pi)/2 - t + log(c_0 + sum_k c_k/(x + k)), k = 1..8.
constexpr double nine_term[] = {0.9999999999998099,    676.5203681218851,     -1259.1392167224028,
                                771.3234287776531,     -176.6150291621406,    12.507343278686905,
                                -0.13857109526572012, 9.984369578019572e-6, 1.5056327351493116e-7};
constexpr double half_log_two_pi = 0.9189385332046728;
constexpr double log_pi = 1.1447298858494002;
constexpr double pi = 3.141592653589793;

}  // namespace log_gamma_series
