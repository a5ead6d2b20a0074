// Cost of recording and differentiating a scalar objective against the same
// objective on plain doubles: f(a, b) = sum over n terms of (a t_i + b - y_i)^2,
// five recorded operations a term. Runs with buffers large enough that nothing
// spills, and with the default sizes, where spilling is part of the cost.
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <vector>

namespace {

struct Data {
  std::vector<double> t, y;
  explicit Data(int n) : t(n), y(n) {
    for (int i = 0; i < n; ++i) {
      t[i] = 0.001 * i;
      y[i] = 2.0 + 0.5 * t[i] + 0.01 * ((i * 7919) % 13);
    }
  }
};

constexpr long ops_per_term = 5;

double objective_on_doubles(double a, double b, const Data& d) {
  double f = 0;
  for (size_t i = 0; i < d.t.size(); ++i) {
    double r = a * d.t[i] + b - d.y[i];
    f += r * r;
  }
  return f;
}

void BM_PlainDoubles(benchmark::State& state) {
  const Data data(static_cast<int>(state.range(0)));
  double a = 0.4, b = 1.9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(objective_on_doubles(a, b, data));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One recorded evaluation followed by the reverse sweep.
void record_and_sweep(benchmark::State& state, bool no_spill) {
  const int n = static_cast<int>(state.range(0));
  const Data data(n);
  if (no_spill) gradient_structure::set_GRADSTACK_BUFFER_SIZE(ops_per_term * n + 1000);
  {
    gradient_structure engine;
    independent_variables start(1, 2);
    start(1) = 0.4;
    start(2) = 1.9;
    dvector g(1, 2);
    for (auto _ : state) {
      dvar_vector x(start);
      const prevariable a = x(1), b = x(2);
      dvariable f = 0.0;
      for (int i = 0; i < n; ++i) {
        prevariable& r = a * data.t[i] + b - data.y[i];
        f += r * r;
      }
      gradcalc(2, g);
      benchmark::DoNotOptimize(g(1));
    }
  }
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_RecordAndSweepNoSpill(benchmark::State& state) { record_and_sweep(state, true); }
void BM_RecordAndSweepDefaultBuffers(benchmark::State& state) { record_and_sweep(state, false); }

}  // namespace

BENCHMARK(BM_PlainDoubles)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_RecordAndSweepNoSpill)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_RecordAndSweepDefaultBuffers)->RangeMultiplier(10)->Range(1000, 1000000);

BENCHMARK_MAIN();
