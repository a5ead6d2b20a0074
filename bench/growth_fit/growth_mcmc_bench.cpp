// The Metropolis chain on the example growth model (growth_model.hpp) with a
// reported quantity, the growth rate at age 0 (linf K e^(K t0)), which the
// chain needs: after the fit and the covariance from its Hessian, the chain
// runs a fixed number of draws. Reported per chain: draws per second and the
// model evaluations (each without derivatives) per draw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

#include "growth_model.hpp"

namespace {

using namespace growth_bench;

class reported_growth_model : public growth_model {
 public:
  param_stddev_number initial_rate;

  reported_growth_model(const sample& s, long memory) : growth_model(s, memory) {
    initial_rate.allocate("initial_rate");
  }
  void userfunction() override {
    growth_model::userfunction();
    initial_rate = linf * K * exp(K * t0);
  }
};

void BM_MetropolisChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int draws = 2000;
  const sample s = make_sample(n);
  const run_setup setup(n);
  ad_printf = nullptr;
  long evaluations = 0;
  double chain_seconds = 0.0;
  for (auto _ : state) {
    reset_registry();
    stddev_params::num_stddev_params = 0;
    stddev_params::num_stddev_number_params = 0;
    gradient_structure::set_NO_DERIVATIVES();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    reported_growth_model m(s, 0);
    m.minimize();
    m.hess_routine();
    std::ostringstream quiet;
    std::streambuf* const keep = std::cout.rdbuf(quiet.rdbuf());
    m.hess_inv();
    const long before = m.evaluations;
    const auto start = std::chrono::steady_clock::now();
    m.mcmc_routine(draws, 0, 1.0, 0);
    chain_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout.rdbuf(keep);
    evaluations += m.evaluations - before;
  }
  const double chains = static_cast<double>(state.iterations());
  state.counters["draws_per_second"] = draws * chains / chain_seconds;
  state.counters["evaluations_per_draw"] = evaluations / (draws * chains);
  ad_printf = std::printf;
}

BENCHMARK(BM_MetropolisChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "growth-mcmc"); }
