// The example growth model on a large synthetic sample of length at age
// (von Bertalanffy curve, normal errors with 5% outliers), held in memory
// instead of a data file, with the command line of a run whose engine
// buffers (-ams, -cbs, -gbs) are large enough that nothing spills. Shared by
// the benchmarks of the fit and of the MCMC chain.
#pragma once

#include <benchmark/benchmark.h>

#include <quillet.hpp>

#include "growth_sample.hpp"
#include "scratch_main.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace growth_bench {

// The objective on plain doubles, as the model computes it with a = 0.7.
inline double objective_on_doubles(const sample& s, double linf, double k, double t0, double a) {
  const std::size_t n = s.age.size();
  std::vector<double> q(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = s.length[i] - linf * (1.0 - std::exp(-k * (s.age[i] - t0)));
    q[i] = r * r;
    sum += q[i];
  }
  const double aa = a * a, v = sum / static_cast<double>(n) + 1e-80;
  double f = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = q[i] / (9.0 * aa * v);
    f -= std::log(0.95 * std::exp(-q[i] / (2.0 * aa * v)) + 0.018806327394106145 / (1.0 + t * t));
  }
  return f + 0.5 * static_cast<double>(n) * std::log(aa * v);
}

// The example model on a sample held in memory instead of a data file.
class growth_model : public function_minimizer {
 public:
  dvector age, size;
  param_init_number linf, K, t0;
  param_init_bounded_number a;
  named_dvar_vector pred_size;
  objective_function_value f;
  long evaluations = 0;

  growth_model(const sample& s, long memory) : function_minimizer(memory) {
    const int n = static_cast<int>(s.age.size());
    age.allocate(1, n);
    size.allocate(1, n);
    for (int i = 1; i <= n; ++i) {
      age(i) = s.age[i - 1];
      size(i) = s.length[i - 1];
    }
    linf.allocate("linf");
    K.allocate("K");
    t0.allocate("t0");
    a.allocate(0.0, 0.71, 2, "a");
    pred_size.allocate(1, n, "pred_size");
    pred_size.initialize();
    f.allocate("f");
    a = 0.7;
    linf = 1.1 * max(size);
    iprint = 0;
  }
  void userfunction() override {
    ++evaluations;
    pred_size = linf * (1.0 - exp((-K) * (age - t0)));
    f = robust_regression(size, pred_size, a);
  }
};

// A fresh registry and the command line of a run with large buffers.
struct run_setup {
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit run_setup(int n) {
    const long bytes = 400L * n + 1000000L;
    words = {"growth_fit", "-ams", std::to_string(bytes), "-cbs", std::to_string(bytes), "-gbs",
             std::to_string(bytes)};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ad_comm::argc = static_cast<int>(words.size());
    ad_comm::argv = argv.data();
    ad_comm::adprogram_name = "growth_fit";
  }
};

inline void reset_registry() {
  initial_params::varsptr.~adlist_ptr();
  new (&initial_params::varsptr) adlist_ptr(initial_params::max_num_initial_params);
  initial_params::num_initial_params = 0;
  initial_params::max_number_phases = 1;
  initial_params::current_phase = 1;
}

}  // namespace growth_bench
