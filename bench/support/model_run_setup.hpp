// The set-up of an in-process run of a model program in a benchmark: a
// fresh parameter registry, one phase, the command line holding the
// program's name and the options given, and the model's output (the
// minimiser's table, the inner searches' lines) discarded while it lasts;
// and the timed loop of outer evaluations. Include after the model's header.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

struct model_run_setup {
  std::vector<std::string> words;
  std::vector<char*> argv;
  std::ofstream null_stream{"/dev/null"};
  std::streambuf* saved_cout;
  explicit model_run_setup(const std::string& program, const std::vector<std::string>& options = {})
      : words{program}, saved_cout(std::cout.rdbuf(null_stream.rdbuf())) {
    words.insert(words.end(), options.begin(), options.end());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    initial_params::varsptr.~adlist_ptr();
    new (&initial_params::varsptr) adlist_ptr(initial_params::max_num_initial_params);
    initial_params::num_initial_params = 0;
    initial_params::max_number_phases = 1;
    initial_params::current_phase = 1;
    gradient_structure::set_NO_DERIVATIVES();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    ad_printf = nullptr;
  }
  ~model_run_setup() {
    std::cout.rdbuf(saved_cout);
    ad_printf = std::printf;
  }
  model_run_setup(const model_run_setup&) = delete;
  model_run_setup& operator=(const model_run_setup&) = delete;
};

// Times one Laplace evaluation (objective and gradient) an iteration at x,
// after one that finds the structure and the first mode; each iteration
// moves one fixed effect a little, so every evaluation searches its mode
// from the last one's. Returns the wall seconds of one timed evaluation.
inline double time_outer_evaluations(benchmark::State& state, function_minimizer& m, dvector& x) {
  using clock = std::chrono::steady_clock;
  const int nvar = x.indexmax();
  dvector g(1, nvar);
  m.laplace_objective_and_gradient(x, g);
  int k = 0;
  const auto start = clock::now();
  for (auto _ : state) {
    x(1 + k % nvar) += (k % 2 == 0 ? 1e-2 : -1e-2);
    ++k;
    benchmark::DoNotOptimize(m.laplace_objective_and_gradient(x, g));
  }
  return std::chrono::duration<double>(clock::now() - start).count() / std::max(k, 1);
}
