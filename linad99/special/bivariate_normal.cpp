// The bivariate normal distribution by the method of Drezner and Wesolowsky:
// for |r| < 0.925, Gauss-Legendre quadrature of the integral of the density
// over the correlation from 0 to r (6, 12 or 20 points as |r| grows); nearer
// |r| = 1, an expansion about the degenerate case plus quadrature of its
// remainder. The switching correlations are the single-precision values of
// 0.3 and 0.925, so 0.3 as a double still takes the six-point rule.
#include "special/bivariate_normal.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The negative nodes of the 6-, 12- and 20-point rules on [-1, 1], and their
// weights, one rule to a row.
const double nodes[3][10] = {
    {-0.9324695142031520, -0.6612093864662645, -0.2386191860831969},
    {-0.9815606342467192, -0.9041172563704749, -0.7699026741943047, -0.5873179542866175,
     -0.3678314989981802, -0.1252334085114689},
    {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259, -0.8391169718222188,
     -0.7463319064601508, -0.6360536807265150, -0.5108670019508271, -0.3737060887154195,
     -0.2277858511416451, -0.07652652113349734}};
const double weights[3][10] = {
    {0.1713244923791704, 0.3607615730481386, 0.4679139345726910},
    {0.04717533638651183, 0.1069393259953184, 0.1600783285433462, 0.2031674267230659,
     0.2334925365383548, 0.2491470458134028},
    {0.01761400713915212, 0.04060142980038694, 0.06267204833410906, 0.08327674157670475,
     0.1019301198172404, 0.1181945319615184, 0.1316886384491766, 0.1420961093183820,
     0.1491729864726037, 0.1527533871307258}};
const int pairs[3] = {3, 6, 10};

// P(t) and Q(t)/t without its constant term, highest power first, for Horner's rule.
const double numerator[] = {0.03526249659989109, 0.7003830644436881, 6.37396220353165,
                            33.912866078383,     112.0792914978709,  221.2135961699311,
                            220.2068679123761};
const double denominator[] = {0.08838834764831845, 1.755667163182642, 16.06417757920695,
                              86.78073220294608,   296.5642487796737, 637.3336333788311,
                              793.8265125199484};

double phi(double z) { return cmvphi_(&z); }

}  // namespace

// Phi(z) = 1 - p for z > 0, p below, p = e^(-t^2/2) P(t)/Q(t), t = |z|
// (a continued fraction for the tail beyond 5 sqrt 2)
double cmvphi_(double* z) {
  const double t = std::fabs(*z);
  double p = 0.0;
  if (t <= 37.0) {
    const double e = std::exp(-t * t / 2.0);
    if (t < 7.071067811865475) {
      double num = 0.0, den = 0.0;
      for (double c : numerator) num = num * t + c;
      for (double c : denominator) den = den * t + c;
      den = t * den + 440.4137358247522;
      p = e * num / den;
    } else {
      p = e / (t + 1.0 / (t + 2.0 / (t + 3.0 / (t + 4.0 / (t + 0.65))))) / 2.506628274631001;
    }
  }
  return *z > 0.0 ? 1.0 - p : p;
}

double cmvbvu_(double* sh, double* sk, double* sr) {
  const double h = *sh, r = *sr;
  double k = *sk;
  const int rule = std::fabs(r) < 0.30000001192092896 ? 0 : std::fabs(r) < 0.75 ? 1 : 2;
  const double* x = nodes[rule];
  const double* w = weights[rule];
  double hk = h * k;
  double bvn = 0.0;
  if (std::fabs(r) < 0.925000011920929) {
    // The density integrated over the correlation, in the angle asin(r).
    const double hs = (h * h + k * k) / 2.0;
    const double asr = std::asin(r);
    for (int i = 0; i < pairs[rule]; ++i) {
      for (double s : {1.0 + x[i], 1.0 - x[i]}) {
        const double sn = std::sin(asr * s / 2.0);
        bvn += w[i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
      }
    }
    return bvn * asr / 12.566370614359172 + phi(-h) * phi(-k);
  }
  // Near |r| = 1: the degenerate distribution's probability plus the expansion
  // of the remainder in 1 - r^2 and its quadrature.
  if (r < 0.0) {
    k = -k;
    hk = -hk;
  }
  if (std::fabs(r) < 1.0) {
    const double as = (1.0 - r) * (1.0 + r);
    double a = std::sqrt(as);
    const double bs = (h - k) * (h - k);
    const double c = (4.0 - hk) / 8.0;
    const double d = (12.0 - hk) / 16.0;
    bvn = a * std::exp(-(bs / as + hk) / 2.0) *
          (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0);
    if (hk > -160.0) {
      const double b = std::sqrt(bs);
      bvn -= std::exp(-hk / 2.0) * 2.5066282746310002 * phi(-b / a) * b *
             (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
    }
    a = a / 2.0;
    for (int i = 0; i < pairs[rule]; ++i) {
      double xs = (a * (1.0 + x[i])) * (a * (1.0 + x[i]));
      double rs = std::sqrt(1.0 - xs);
      bvn += a * w[i] *
             (std::exp(-bs / (2.0 * xs) - hk / (1.0 + rs)) / rs -
              std::exp(-(bs / xs + hk) / 2.0) * (1.0 + c * xs * (1.0 + d * xs)));
      xs = as * (1.0 - x[i]) * (1.0 - x[i]) / 4.0;
      rs = std::sqrt(1.0 - xs);
      bvn +=
          a * w[i] * std::exp(-(bs / xs + hk) / 2.0) *
          (std::exp(-hk * (1.0 - rs) / (2.0 * (1.0 + rs))) / rs - (1.0 + c * xs * (1.0 + d * xs)));
    }
    bvn = -bvn / 6.283185307179586;
  }
  if (r > 0.0) bvn += phi(-std::max(h, k));
  if (r < 0.0) bvn = std::max(0.0, phi(-h) - phi(-k)) - bvn;
  return bvn;
}

double cumbvn(const double& x, const double& y, const double& r) {
  double h = -x, k = -y, rr = r;
  return cmvbvu_(&h, &k, &rr);
}

double cumbvn(const double& x1, const double& y1, const double& x2, const double& y2,
              const double& r) {
  return cumbvn(x1, y1, r) + cumbvn(x2, y2, r) - cumbvn(x1, y2, r) - cumbvn(x2, y1, r);
}
