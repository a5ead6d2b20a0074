// Cost of recording and differentiating the growth objective written in
// scalar operations, its intermediates held in dvariable locals as model
// authors write it (eleven recorded operations a term), against the same
// objective on plain doubles. Runs with the default stack buffers, where
// spilling is part of the cost, and with buffers large enough that nothing
// spills.
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include "growth_sample.hpp"
#include "recorded_evaluation.hpp"

namespace {

constexpr long entries_per_term = 11;

dvariable growth_in_scalars(const dvar_vector& p, const growth_sample& d) {
  const dvariable linf = p(1), k = p(2), t0 = p(3);
  dvariable f = 0.0;
  for (int i = 1; i <= d.size(); ++i) {
    const dvariable pred = linf * (1.0 - exp(-k * (d.t.elem(i) - t0)));
    const dvariable r = d.y.elem(i) - pred;
    f += r * r;
  }
  return f;
}

void growth(benchmark::State& state, bool no_spill) {
  const int n = static_cast<int>(state.range(0));
  const growth_sample data(n);
  stack_buffers buffers;
  if (no_spill) buffers.gradient_stack_entries = entries_per_term * n + 1000;
  const double p[] = {58.0, 0.32, -0.4};
  record_and_sweep(
      state, {p[0], p[1], p[2]}, buffers, 100000UL,
      [&](const dvar_vector& x) { return growth_in_scalars(x, data); },
      [&] { return growth_on_doubles(p, data); });
}

void BM_GrowthScalarDefaultBuffers(benchmark::State& state) { growth(state, false); }
void BM_GrowthScalarNoSpill(benchmark::State& state) { growth(state, true); }

}  // namespace

BENCHMARK(BM_GrowthScalarDefaultBuffers)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime();
BENCHMARK(BM_GrowthScalarNoSpill)->RangeMultiplier(10)->Range(1000, 1000000)->UseManualTime();

BENCHMARK_MAIN();
