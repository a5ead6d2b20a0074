// The example growth model fitted end to end on a synthetic sample of length
// at age (growth_model.hpp): the whole two-phase estimation through the
// framework's phase loop and quasi-Newton block. Reported per fit: evaluations, time per function-plus-gradient
// evaluation, and its ratio to one plain double evaluation of the objective.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "growth_model.hpp"

namespace {

using namespace growth_bench;

void BM_GrowthFit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const sample s = make_sample(n);
  const run_setup setup(n);
  ad_printf = nullptr;  // the minimiser's reports are not part of the cost
  long evaluations = 0;
  double fit_seconds = 0.0;
  double linf = 0.0;
  for (auto _ : state) {
    reset_registry();
    gradient_structure::set_NO_DERIVATIVES();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    growth_model m(s, 0);
    const auto start = std::chrono::steady_clock::now();
    m.minimize();
    fit_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    evaluations += m.evaluations;
    linf = value(m.linf);
  }
  benchmark::DoNotOptimize(linf);

  // One plain double evaluation of the same objective, for the ratio.
  int repeats = 0;
  double double_seconds = 0.0;
  const auto start = std::chrono::steady_clock::now();
  double sink = 0.0;
  while (double_seconds < 0.05 || repeats < 3) {
    sink += objective_on_doubles(s, 40.0, 0.35, -0.2, 0.7);
    ++repeats;
    double_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(sink);
  const double per_double = double_seconds / repeats;
  const double per_evaluation = fit_seconds / static_cast<double>(evaluations);
  state.counters["evaluations"] = static_cast<double>(evaluations) / state.iterations();
  state.counters["us_per_fg_eval"] = 1e6 * per_evaluation;
  state.counters["us_per_double_eval"] = 1e6 * per_double;
  state.counters["ratio_to_double"] = per_evaluation / per_double;
  ad_printf = std::printf;
}

BENCHMARK(BM_GrowthFit)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "growth-fit"); }
