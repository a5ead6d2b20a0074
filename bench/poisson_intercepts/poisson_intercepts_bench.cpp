// The Poisson model with log-normal random intercepts (20 observations per
// group) through the Laplace approximation: one outer evaluation (the mode
// search over the random effects from the previous mode, the Laplace pass
// and its gradient) at points that move as a minimiser's steps do, and the
// whole fit of the fixed effects by the phase loop.
#include <benchmark/benchmark.h>

#include "scratch_main.hpp"

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "poisson_intercepts_model.hpp"
#include "model_run_setup.hpp"

namespace {

constexpr int per_group = 20;

void write_data(int groups) {
  std::mt19937_64 rng(20261227);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::ostringstream xs;
  std::ostringstream ys;
  for (int i = 0; i < groups; ++i) {
    const double u = 0.6 * normal(rng);
    for (int j = 0; j < per_group; ++j) {
      const double x = uniform(rng);
      std::poisson_distribution<int> count(std::exp(0.5 + 0.3 * x + u));
      xs << x << ' ';
      ys << count(rng) << ' ';
    }
    xs << '\n';
    ys << '\n';
  }
  std::ofstream out("poisson_intercepts.dat");
  out << groups << '\n' << per_group << '\n' << xs.str() << ys.str();
}

void BM_PoissonOuterEvaluation(benchmark::State& state) {
  write_data(static_cast<int>(state.range(0)));
  model_run_setup setup("poisson_intercepts");
  model_parameters m(150000, 1, setup.argv.data());
  initial_params::set_inactive_random_effects();
  const int nvar = initial_params::nvarcalc();
  m.build_laplace_calculator(nvar);
  dvector x(1, nvar);
  x.initialize();
  time_outer_evaluations(state, m, x);
}

void BM_PoissonFit(benchmark::State& state) {
  write_data(static_cast<int>(state.range(0)));
  double b0 = 0.0;
  int evaluations = 0;
  for (auto _ : state) {
    model_run_setup setup("poisson_intercepts");
    model_parameters m(150000, 1, setup.argv.data());
    m.iprint = 0;
    m.minimize();
    b0 = value(m.b0);
    evaluations = m.ifn;
  }
  benchmark::DoNotOptimize(b0);
  state.counters["outer_evaluations"] = evaluations;
}

BENCHMARK(BM_PoissonOuterEvaluation)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoissonFit)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "poisson-intercepts"); }
