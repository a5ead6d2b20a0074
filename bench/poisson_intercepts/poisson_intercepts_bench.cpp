// The Poisson model with log-normal random intercepts (20 observations per
// group): one outer evaluation through the Laplace approximation (the mode
// search over the random effects from the previous mode, the Laplace pass
// and its gradient) at points that move as a minimiser's steps do, and the
// whole fit of the fixed effects by the phase loop, through the Laplace
// approximation and through Gauss-Hermite quadrature of 20 nodes, each
// against one evaluation on doubles of the same joint negative
// log-likelihood; and what the default run adds after the fit: the Hessian
// of the fixed effects and the reports.
#include <benchmark/benchmark.h>

#include "scratch_main.hpp"

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "poisson_intercepts_model.hpp"
#include "counted_laplace_evaluations.hpp"
#include "fit_costs.hpp"

namespace {

constexpr int per_group = 20;

// One outer evaluation at 1000 groups over one double evaluation, as the
// code before the second-order tape's per-record work was cut measured it
// on the shared machine (median of 5 repetitions: 120 ms an evaluation, a
// ratio of 519; the fit's evaluations 130 ms, 486).
constexpr double before_ratio_at_1000 = 519;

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

// The model's joint negative log-likelihood on doubles, with its data and
// the point (fixed effects and random effects) taken from a fitted model.
struct poisson_joint_nll {
  std::vector<double> x, y, log_y_factorial, u;
  double b0 = 0, b1 = 0, log_tau = 0;

  void take(model_parameters& m) {
    x.clear();
    y.clear();
    log_y_factorial.clear();
    u.clear();
    for (int i = 1; i <= m.ngroups; ++i) {
      u.push_back(value(m.u(i)));
      for (int j = 1; j <= m.nobs; ++j) {
        x.push_back(m.x(i, j));
        y.push_back(m.y(i, j));
        log_y_factorial.push_back(m.log_y_factorial(i, j));
      }
    }
    b0 = value(m.b0);
    b1 = value(m.b1);
    log_tau = value(m.log_tau);
  }
  double operator()() const {
    const double precision = std::exp(-2.0 * log_tau);
    const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
    const std::size_t n = u.size() ? x.size() / u.size() : 0;
    double nll = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
      nll += 0.5 * u[i] * u[i] * precision + log_tau + half_log_two_pi;
      for (std::size_t k = i * n; k < (i + 1) * n; ++k) {
        const double eta = b0 + b1 * x[k] + u[i];
        nll += std::exp(eta) - y[k] * eta + log_y_factorial[k];
      }
    }
    return nll;
  }
};

void BM_PoissonOuterEvaluation(benchmark::State& state) {
  write_data(static_cast<int>(state.range(0)));
  model_run_setup setup("poisson_intercepts");
  model_parameters m(150000, 1, setup.argv.data());
  initial_params::set_inactive_random_effects();
  const int nvar = initial_params::nvarcalc();
  m.build_laplace_calculator(nvar);
  dvector x(1, nvar);
  x.initialize();
  const double per_evaluation = time_outer_evaluations(state, m, x);
  poisson_joint_nll joint;
  joint.take(m);
  state.counters["evaluation_over_double"] = per_evaluation / seconds_per_double_evaluation(joint);
  if (state.range(0) == 1000) state.counters["before_evaluation_over_double"] = before_ratio_at_1000;
}

void time_poisson_fits(benchmark::State& state, const std::vector<std::string>& options) {
  write_data(static_cast<int>(state.range(0)));
  poisson_joint_nll joint;
  time_fits_against_double_evaluation<model_parameters>(state, "poisson_intercepts", options, joint);
}

void BM_PoissonFit(benchmark::State& state) { time_poisson_fits(state, {}); }

void BM_PoissonGaussHermiteFit(benchmark::State& state) {
  time_poisson_fits(state, {"-gh", "20", "-mno", "2100", "-ams", "20000000"});
}

// After one fit, as the default run goes on: the Hessian of the fixed
// effects (with its outer evaluations counted), then the reports (the
// gradients of the reported quantities, the covariance, the standard
// deviations and correlations with their files), each timed on its own.
void BM_PoissonHessianAndReports(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  write_data(static_cast<int>(state.range(0)));
  model_run_setup setup("poisson_intercepts");
  model_parameters m(150000, 1, setup.argv.data());
  m.iprint = 0;
  m.minimize();
  double hessian_seconds = 0;
  double report_seconds = 0;
  int evaluations = 0;
  for (auto _ : state) {
    const auto start = clock::now();
    {
      counted_laplace_evaluations counted;
      m.hess_routine();
      evaluations = counted.count();
    }
    const auto hessian_done = clock::now();
    initial_params::sd_phase = 1;
    m.depvars_routine();
    m.hess_inv();
    m.sd_routine();
    initial_params::sd_phase = 0;
    const auto end = clock::now();
    hessian_seconds += std::chrono::duration<double>(hessian_done - start).count();
    report_seconds += std::chrono::duration<double>(end - hessian_done).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["hessian_outer_evaluations"] = evaluations;
  state.counters["hessian_s"] = hessian_seconds / n;
  state.counters["reports_s"] = report_seconds / n;
}

BENCHMARK(BM_PoissonOuterEvaluation)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoissonFit)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoissonGaussHermiteFit)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoissonHessianAndReports)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "poisson-intercepts"); }
