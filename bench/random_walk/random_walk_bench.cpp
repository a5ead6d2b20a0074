// The random walk observed with noise (a state-space model: banded
// random-effects Hessian) through the Laplace approximation: one outer
// evaluation (the Newton iteration to the mode from the previous mode, the
// Laplace pass, the band's factor and selected inverse, the adjoint pass)
// at points that move as a minimiser's steps do. Its time per evaluation
// must grow linearly with the number of time steps.
#include <benchmark/benchmark.h>

#include "scratch_main.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "random_walk_model.hpp"
#include "model_run_setup.hpp"

namespace {

void write_data(int steps) {
  std::mt19937_64 rng(20261227);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::ofstream out("random_walk.dat");
  out.precision(17);
  out << steps << '\n';
  double u = 0.0;
  for (int t = 0; t < steps; ++t) {
    u += 0.3 * normal(rng);
    out << 0.5 + u + 0.5 * normal(rng) << ' ';
  }
  out << '\n';
}

void BM_RandomWalkOuterEvaluation(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  write_data(steps);
  model_run_setup setup("random_walk");
  // The inner evaluations have one independent variable per random effect,
  // and vectors of that length in the array memory.
  gradient_structure::set_MAX_NVAR_OFFSET(steps + 100);
  model_parameters m(2000 * steps, 1, setup.argv.data());
  initial_params::set_inactive_random_effects();
  const int nvar = initial_params::nvarcalc();
  m.build_laplace_calculator(nvar);
  dvector x(1, nvar);
  x(1) = 0.5;
  x(2) = std::log(0.3);
  x(3) = std::log(0.5);
  time_outer_evaluations(state, m, x);
  state.counters["per_step_us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * steps,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_RandomWalkOuterEvaluation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "random-walk"); }
