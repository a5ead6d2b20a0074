// The linear mixed model (Gaussian responses with Gaussian random
// intercepts, 20 observations per group): the whole fit of the fixed
// effects by the phase loop through the Laplace approximation, against one
// evaluation on doubles of the same joint negative log-likelihood.
#include <benchmark/benchmark.h>

#include "scratch_main.hpp"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "linear_mixed_model.hpp"
#include "fit_costs.hpp"

namespace {

constexpr int per_group = 20;

void write_data(int groups) {
  std::mt19937_64 rng(20261228);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::ostringstream ys;
  for (int i = 0; i < groups; ++i) {
    const double u = 0.6 * normal(rng);
    for (int j = 0; j < per_group; ++j) ys << 1.0 + u + 0.8 * normal(rng) << ' ';
    ys << '\n';
  }
  std::ofstream out("linear_mixed.dat");
  out << groups << '\n' << per_group << '\n' << ys.str();
}

// The model's joint negative log-likelihood on doubles, with its data and
// the point (fixed effects and random effects) taken from a fitted model.
struct linear_mixed_joint_nll {
  std::vector<double> y, u;
  double mu = 0, log_sigma = 0, log_tau = 0;

  void take(model_parameters& m) {
    y.clear();
    u.clear();
    for (int i = 1; i <= m.ngroups; ++i) {
      u.push_back(value(m.u(i)));
      for (int j = 1; j <= m.nobs; ++j) y.push_back(m.y(i, j));
    }
    mu = value(m.mu);
    log_sigma = value(m.log_sigma);
    log_tau = value(m.log_tau);
  }
  double operator()() const {
    const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
    const double u_precision = std::exp(-2.0 * log_tau);
    const double precision = std::exp(-2.0 * log_sigma);
    const std::size_t n = u.size() ? y.size() / u.size() : 0;
    double nll = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
      nll += 0.5 * u[i] * u[i] * u_precision + log_tau + half_log_two_pi;
      for (std::size_t k = i * n; k < (i + 1) * n; ++k) {
        const double r = mu + u[i] - y[k];
        nll += 0.5 * r * r * precision + log_sigma + half_log_two_pi;
      }
    }
    return nll;
  }
};

void BM_LinearMixedFit(benchmark::State& state) {
  write_data(static_cast<int>(state.range(0)));
  linear_mixed_joint_nll joint;
  time_fits_against_double_evaluation<model_parameters>(state, "linear_mixed", {}, joint);
}

BENCHMARK(BM_LinearMixedFit)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "linear-mixed"); }
