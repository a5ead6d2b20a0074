// The driver of every recorded-objective benchmark. Each iteration times one
// recorded evaluation with its reverse sweep (the iteration's time: register
// the benchmark with UseManualTime()) and then the same objective on plain
// doubles, so that load on a shared machine weighs on both alike. Counters:
//   x_double  the recorded evaluation's time over the plain evaluation's;
//   faults    minor page faults of one recorded evaluation (a sweep that
//             allocates, or a spill file that takes fresh pages, shows here).
#pragma once

#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <chrono>
#include <sys/resource.h>
#include <vector>

// Stack buffers of a run: the engine's defaults, or sizes given so that
// nothing spills.
struct stack_buffers {
  long gradient_stack_entries = gradient_structure::GRADSTACK_BUFFER_SIZE;
  long derivative_info_bytes = gradient_structure::CMPDIF_BUFFER_SIZE;
};

namespace recorded_evaluation_detail {

using clock = std::chrono::steady_clock;

inline double seconds(clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Sets the stack sizes for one engine's life and puts the previous ones back.
class buffer_settings {
 public:
  explicit buffer_settings(const stack_buffers& b) {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(b.gradient_stack_entries);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(b.derivative_info_bytes);
  }
  ~buffer_settings() {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(previous_.gradient_stack_entries);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(previous_.derivative_info_bytes);
  }
  buffer_settings(const buffer_settings&) = delete;
  buffer_settings& operator=(const buffer_settings&) = delete;

 private:
  const stack_buffers previous_;
};

}  // namespace recorded_evaluation_detail

// Evaluates recorded(x) (x the independent variables at start, returning the
// objective as a dvariable) and sweeps it, once per iteration, then plain()
// on doubles. array_bytes is the array memory block's size.
template <class Recorded, class Plain>
void record_and_sweep(benchmark::State& state, const std::vector<double>& start_values,
                      const stack_buffers& buffers, unsigned long array_bytes, Recorded recorded,
                      Plain plain) {
  using namespace recorded_evaluation_detail;
  const buffer_settings settings(buffers);
  gradient_structure engine(static_cast<long>(array_bytes));
  const int nvar = static_cast<int>(start_values.size());
  independent_variables start(1, nvar);
  for (int i = 1; i <= nvar; ++i) start(i) = start_values[i - 1];
  dvector g(1, nvar);
  const auto evaluate = [&] {
    dvar_vector x(start);
    dvariable f = recorded(x);
    gradcalc(nvar, g);
  };
  // A fit evaluates many times: the first touches of the buffers and of the
  // spill files (the first evaluation writes them, the second maps them) are
  // not counted.
  evaluate();
  evaluate();
  double recorded_seconds = 0, plain_seconds = 0, faults = 0;
  for (auto _ : state) {
    const long faults_before = minor_faults();
    const auto t0 = clock::now();
    evaluate();
    const auto t1 = clock::now();
    faults += static_cast<double>(minor_faults() - faults_before);
    benchmark::DoNotOptimize(g(1));
    benchmark::DoNotOptimize(plain());
    const auto t2 = clock::now();
    recorded_seconds += seconds(t1 - t0);
    plain_seconds += seconds(t2 - t1);
    state.SetIterationTime(seconds(t1 - t0));
  }
  if (plain_seconds > 0) state.counters["x_double"] = recorded_seconds / plain_seconds;
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
