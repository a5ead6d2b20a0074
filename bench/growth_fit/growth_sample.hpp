// A synthetic sample of length at age for the growth-model benchmarks: ages
// 1 to 12, the von Bertalanffy curve (linf 40, K 0.35, t0 -0.2) with normal
// errors, 5% of them outliers for the robust likelihood. One fixed seed, so
// every process of a parallel run draws the same sample.
#pragma once

#include <cmath>
#include <random>
#include <vector>

struct sample {
  std::vector<double> age, length;
};

inline sample make_sample(int n) {
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<int> age(1, 12);
  std::normal_distribution<double> noise(0.0, 1.5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  sample s;
  for (int i = 0; i < n; ++i) {
    const double x = age(rng);
    double y = 40.0 * (1.0 - std::exp(-0.35 * (x + 0.2))) + noise(rng);
    if (u(rng) < 0.05) y += 12.0 * noise(rng);  // outliers for the robust likelihood
    s.age.push_back(x);
    s.length.push_back(y);
  }
  return s;
}
