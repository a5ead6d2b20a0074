// The robust likelihood with the default stack buffers, so that both stacks
// spill, in vector and in scalar form, alone and while another process writes
// files (bench/support/write_load.hpp): the spilled blocks must cost the same
// whatever the kernel's writeback of other processes' pages is doing. The
// cases under load run only when MORVIL_BENCH_WRITE_LOAD_MB is set (3072 on a
// machine whose background-writeback threshold is below 3 GB); they report
// the unwritten page cache before and after (counters dirty_mb_*).
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <string>
#include <vector>

#include "growth_sample.hpp"
#include "recorded_evaluation.hpp"
#include "robust_likelihood.hpp"
#include "support/write_load.hpp"

namespace {

// Room in the array memory block for every vector of one evaluation.
unsigned long room_for(int n) { return 48UL * sizeof(double) * n + (1UL << 20); }

template <class Recorded>
void robust(benchmark::State& state, Recorded recorded) {
  const int n = static_cast<int>(state.range(0));
  const growth_sample data(n);
  std::vector<double> q(n);
  const double p[] = {60.0, 0.3, -0.5, 0.7};
  record_and_sweep(
      state, {p[0], p[1], p[2], p[3]}, stack_buffers{}, room_for(n),
      [&](const dvar_vector& x) { return recorded(x, data); },
      [&] { return robust_on_doubles(p, data, q); });
}

template <class Recorded>
void robust_under_write_load(benchmark::State& state, Recorded recorded, long megabytes) {
  const write_load load(megabytes);
  state.counters["dirty_mb_start"] = unwritten_page_cache_mb();
  robust(state, recorded);
  state.counters["dirty_mb_end"] = unwritten_page_cache_mb();
}

void BM_RobustVector(benchmark::State& state) { robust(state, robust_in_vectors); }
void BM_RobustScalar(benchmark::State& state) { robust(state, robust_in_scalars); }

}  // namespace

BENCHMARK(BM_RobustVector)->Arg(1000)->Arg(1000000)->UseManualTime();
BENCHMARK(BM_RobustScalar)->Arg(1000)->Arg(1000000)->UseManualTime();

int main(int argc, char** argv) {
  if (const long mb = write_load_megabytes()) {
    const auto under_load = [mb](const char* name, dvariable (*recorded)(const dvar_vector&, const growth_sample&)) {
      benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
        robust_under_write_load(state, recorded, mb);
      })->Arg(1000000)->UseManualTime();
    };
    under_load("BM_RobustVectorUnderWriteLoad", robust_in_vectors);
    under_load("BM_RobustScalarUnderWriteLoad", robust_in_scalars);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
