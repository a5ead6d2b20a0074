// Cost of recording and differentiating objectives written in vector
// operations, against the same objectives on plain doubles:
// - growth: the sum of squared residuals y - linf (1 - exp(-k (t - t0)));
// - robust: the same lengths at age scored by the robust regression negative
//   log-likelihood with scale parameter a, as the example model scores its fit;
// - linear: f(a, b) = (a t + b - y)·(a t + b - y), four recorded operations.
// Each runs with the default stack buffers and with buffers large enough that
// nothing spills (the array memory block always holds the vectors).
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <cmath>
#include <vector>

#include "growth_sample.hpp"
#include "recorded_evaluation.hpp"
#include "robust_likelihood.hpp"

namespace {

dvariable growth_in_vectors(const dvar_vector& p, const growth_sample& d) {
  const prevariable linf = p(1), k = p(2), t0 = p(3);
  return norm2(d.y - linf * (1.0 - exp(-k * (d.t - t0))));
}

double linear_on_doubles(const double* p, const growth_sample& d) {
  double f = 0;
  for (int i = 1; i <= d.size(); ++i) {
    const double r = p[0] * d.t.elem(i) + p[1] - d.y.elem(i);
    f += r * r;
  }
  return f;
}

dvariable linear_in_vectors(const dvar_vector& p, const growth_sample& d) {
  dvar_vector r = p(1) * d.t + p(2) - d.y;
  return r * r;
}

// Room for every vector of one evaluation, in the array block and (for the
// no-spill runs) on the derivative-information stack.
unsigned long room_for(int n) { return 48UL * sizeof(double) * n + (1UL << 20); }

stack_buffers buffers_for(int n, bool no_spill) {
  stack_buffers b;
  if (no_spill) b.derivative_info_bytes = static_cast<long>(room_for(n));
  return b;
}

void growth(benchmark::State& state, bool no_spill) {
  const int n = static_cast<int>(state.range(0));
  const growth_sample data(n);
  const double p[] = {58.0, 0.32, -0.4};
  record_and_sweep(
      state, {p[0], p[1], p[2]}, buffers_for(n, no_spill), room_for(n),
      [&](const dvar_vector& x) { return growth_in_vectors(x, data); },
      [&] { return growth_on_doubles(p, data); });
}

void robust(benchmark::State& state, bool no_spill) {
  const int n = static_cast<int>(state.range(0));
  const growth_sample data(n);
  std::vector<double> q(n);
  const double p[] = {60.0, 0.3, -0.5, 0.7};
  record_and_sweep(
      state, {p[0], p[1], p[2], p[3]}, buffers_for(n, no_spill), room_for(n),
      [&](const dvar_vector& x) { return robust_in_vectors(x, data); },
      [&] { return robust_on_doubles(p, data, q); });
}

void linear(benchmark::State& state, bool no_spill) {
  const int n = static_cast<int>(state.range(0));
  const growth_sample data(n);
  const double p[] = {3.9, 2.0};
  record_and_sweep(
      state, {p[0], p[1]}, buffers_for(n, no_spill), room_for(n),
      [&](const dvar_vector& x) { return linear_in_vectors(x, data); },
      [&] { return linear_on_doubles(p, data); });
}

void BM_GrowthVectorDefaultBuffers(benchmark::State& state) { growth(state, false); }
void BM_GrowthVectorNoSpill(benchmark::State& state) { growth(state, true); }
void BM_RobustVectorDefaultBuffers(benchmark::State& state) { robust(state, false); }
void BM_RobustVectorNoSpill(benchmark::State& state) { robust(state, true); }
void BM_LinearVectorDefaultBuffers(benchmark::State& state) { linear(state, false); }
void BM_LinearVectorNoSpill(benchmark::State& state) { linear(state, true); }

}  // namespace

#define VECTOR_BENCHMARK(name) \
  BENCHMARK(name)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime()
VECTOR_BENCHMARK(BM_GrowthVectorDefaultBuffers);
VECTOR_BENCHMARK(BM_GrowthVectorNoSpill);
VECTOR_BENCHMARK(BM_RobustVectorDefaultBuffers);
VECTOR_BENCHMARK(BM_RobustVectorNoSpill);
VECTOR_BENCHMARK(BM_LinearVectorDefaultBuffers);
VECTOR_BENCHMARK(BM_LinearVectorNoSpill);

BENCHMARK_MAIN();
