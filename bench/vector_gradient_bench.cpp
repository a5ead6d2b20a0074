// Cost of recording and differentiating objectives written in vector
// operations, against the same objectives on plain doubles:
// - linear: f(a, b) = (a t + b - y)·(a t + b - y), four recorded vector operations;
// - growth: lengths at age linf (1 - exp(-K (age - t0))) scored by the robust
//   regression negative log-likelihood with scale parameter a.
// Each runs with buffers large enough that nothing spills and with the
// default stack buffers (the array memory block always holds the vectors).
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <cmath>
#include <vector>

namespace {

struct Data {
  dvector t, y;
  explicit Data(int n) : t(1, n), y(1, n) {
    for (int i = 1; i <= n; ++i) {
      t(i) = 1.0 + 14.0 * (i - 1) / n;
      y(i) = 60.0 * (1 - std::exp(-0.3 * (t(i) + 0.5))) + 0.5 * (((i * 7919) % 13) - 6);
    }
  }
};

double linear_on_doubles(double a, double b, const Data& d) {
  double f = 0;
  for (int i = d.t.indexmin(); i <= d.t.indexmax(); ++i) {
    const double r = a * d.t.elem(i) + b - d.y.elem(i);
    f += r * r;
  }
  return f;
}

dvariable linear_recorded(const dvar_vector& x, const Data& d) {
  dvar_vector r = x(1) * d.t + x(2) - d.y;
  return r * r;
}

// Robust regression with tail factor 9, as the example model scores its fit.
double growth_on_doubles(const double* p, const Data& d) {
  const double linf = p[0], k = p[1], t0 = p[2], a = p[3];
  const int n = d.t.size();
  std::vector<double> q(n);
  double mean_q = 0;
  for (int i = 0; i < n; ++i) {
    const double pred = linf * (1 - std::exp(-k * (d.t.elem(i + 1) - t0)));
    const double r = d.y.elem(i + 1) - pred;
    q[i] = r * r;
    mean_q += q[i];
  }
  const double v = mean_q / n + 1e-80, A = a * a;
  double f = 0;
  for (int i = 0; i < n; ++i) {
    const double t = q[i] / ((9.0 * A) * v);
    const double c = 0.018806327394106145 / (1.0 + t * t);
    const double e = 0.95 * std::exp(-q[i] / ((2.0 * A) * v));
    f -= std::log(e + c);
  }
  return f + 0.5 * n * std::log(A * v);
}

dvariable growth_recorded(const dvar_vector& p, const Data& d) {
  const prevariable linf = p(1), k = p(2), t0 = p(3), a = p(4);
  dvar_vector pred = linf * (1.0 - exp(-(k * (d.t - t0))));
  dvariable A = a * a;
  dvar_vector q = pow(d.y - pred, 2);
  dvariable v = mean(q) + 1e-80;
  dvar_vector t = q / ((9.0 * A) * v);
  dvar_vector c = 0.018806327394106145 / (1.0 + pow(t, 2));
  dvar_vector e = 0.95 * exp((-q) / ((2.0 * A) * v));
  dvariable f = -sum(log(e + c));
  f += (0.5 * d.t.size()) * log(A * v);
  return f;
}

// Room for every vector of one evaluation, in the array block and (for the
// no-spill runs) on both stacks.
unsigned long room_for(int n) { return 48UL * sizeof(double) * n + (1UL << 20); }

template <class Objective>
void record_and_sweep(benchmark::State& state, std::vector<double> start_values, bool no_spill,
                      Objective objective) {
  const int n = static_cast<int>(state.range(0));
  const Data data(n);
  if (no_spill) gradient_structure::set_CMPDIF_BUFFER_SIZE(static_cast<long>(room_for(n)));
  {
    gradient_structure engine(static_cast<long>(room_for(n)));
    const int nvar = static_cast<int>(start_values.size());
    independent_variables start(1, nvar);
    for (int i = 1; i <= nvar; ++i) start(i) = start_values[i - 1];
    dvector g(1, nvar);
    for (auto _ : state) {
      dvar_vector x(start);
      dvariable f = objective(x, data);
      gradcalc(nvar, g);
      benchmark::DoNotOptimize(g(1));
    }
  }
  gradient_structure::set_CMPDIF_BUFFER_SIZE(1400000);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_LinearPlainDoubles(benchmark::State& state) {
  const Data data(static_cast<int>(state.range(0)));
  double a = 3.9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(linear_on_doubles(a, 2.0, data));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_LinearRecordedNoSpill(benchmark::State& state) {
  record_and_sweep(state, {3.9, 2.0}, true, linear_recorded);
}
void BM_LinearRecordedDefaultBuffers(benchmark::State& state) {
  record_and_sweep(state, {3.9, 2.0}, false, linear_recorded);
}

void BM_GrowthPlainDoubles(benchmark::State& state) {
  const Data data(static_cast<int>(state.range(0)));
  double p[] = {60.0, 0.3, -0.5, 0.7};
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(growth_on_doubles(p, data));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_GrowthRecordedNoSpill(benchmark::State& state) {
  record_and_sweep(state, {60.0, 0.3, -0.5, 0.7}, true, growth_recorded);
}
void BM_GrowthRecordedDefaultBuffers(benchmark::State& state) {
  record_and_sweep(state, {60.0, 0.3, -0.5, 0.7}, false, growth_recorded);
}

}  // namespace

BENCHMARK(BM_LinearPlainDoubles)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_LinearRecordedNoSpill)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_LinearRecordedDefaultBuffers)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_GrowthPlainDoubles)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_GrowthRecordedNoSpill)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_GrowthRecordedDefaultBuffers)->RangeMultiplier(10)->Range(1000, 1000000);

BENCHMARK_MAIN();
