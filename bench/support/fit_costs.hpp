// What a random-effects fit costs against the model's own arithmetic: the
// wall time of whole fits, their outer evaluations, and the time of one
// outer evaluation over that of one evaluation on doubles of the same joint
// negative log-likelihood (every term, constants and the random effects'
// density included) at the fit's estimates and mode, timed in the same
// process. Include after the model's header.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "model_run_setup.hpp"

// Seconds of one call of f on doubles: the median of rounds of repeated
// calls, each round long enough for the clock to resolve it.
template <class F>
double seconds_per_double_evaluation(F&& f) {
  using clock = std::chrono::steady_clock;
  int calls = 1;
  for (;;) {
    const auto start = clock::now();
    for (int k = 0; k < calls; ++k) benchmark::DoNotOptimize(f());
    if (clock::now() - start > std::chrono::milliseconds(2)) break;
    calls *= 2;
  }
  std::vector<double> rounds;
  for (int r = 0; r < 15; ++r) {
    const auto start = clock::now();
    for (int k = 0; k < calls; ++k) benchmark::DoNotOptimize(f());
    rounds.push_back(std::chrono::duration<double>(clock::now() - start).count() / calls);
  }
  std::nth_element(rounds.begin(), rounds.begin() + rounds.size() / 2, rounds.end());
  return rounds[rounds.size() / 2];
}

// Fits the model program (Model its parameters class) once an iteration,
// with the options given, and then times joint(), the joint negative
// log-likelihood on doubles at the point joint.take(model) took from the
// last fit. The counters: outer evaluations, the largest gradient component
// the fit ended with, milliseconds per outer evaluation and per double
// evaluation, and the ratio of the two.
template <class Model, class Joint>
void time_fits_against_double_evaluation(benchmark::State& state, const std::string& program,
                                         const std::vector<std::string>& options, Joint& joint) {
  using clock = std::chrono::steady_clock;
  double fit_seconds = 0;
  int evaluations = 0;
  for (auto _ : state) {
    const auto start = clock::now();
    model_run_setup setup(program, options);
    Model m(150000, static_cast<int>(setup.words.size()), setup.argv.data());
    m.iprint = 0;
    m.minimize();
    fit_seconds += std::chrono::duration<double>(clock::now() - start).count();
    evaluations = m.ifn;
    joint.take(m);
  }
  const double per_fit = fit_seconds / static_cast<double>(state.iterations());
  const double per_evaluation = per_fit / std::max(evaluations, 1);
  const double per_double = seconds_per_double_evaluation(joint);
  state.counters["outer_evaluations"] = evaluations;
  state.counters["final_gradient"] = std::fabs(objective_function_value::gmax);
  state.counters["ms_per_evaluation"] = 1e3 * per_evaluation;
  state.counters["ms_per_double_nll"] = 1e3 * per_double;
  state.counters["evaluation_over_double"] = per_evaluation / per_double;
}
