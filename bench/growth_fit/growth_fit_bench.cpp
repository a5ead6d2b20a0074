// The example growth model fitted end to end on a synthetic sample of length
// at age (von Bertalanffy curve, normal errors with 5% outliers): the whole
// two-phase estimation through the framework's phase loop and quasi-Newton
// block, with the engine's buffers sized by -ams, -cbs and -gbs so nothing
// spills. Reported per fit: evaluations, time per function-plus-gradient
// evaluation, and its ratio to one plain double evaluation of the objective.
#include <benchmark/benchmark.h>

#include "scratch_main.hpp"

#include <quillet.hpp>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct sample {
  std::vector<double> age, length;
};

sample make_sample(int n) {
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<int> age(1, 12);
  std::normal_distribution<double> noise(0.0, 1.5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  sample s;
  for (int i = 0; i < n; ++i) {
    const double x = age(rng);
    double y = 40.0 * (1.0 - std::exp(-0.35 * (x + 0.2))) + noise(rng);
    if (u(rng) < 0.05) y += 12.0 * noise(rng);  // outliers for the robust likelihood
    s.age.push_back(x);
    s.length.push_back(y);
  }
  return s;
}

// The objective on plain doubles, as the model computes it with a = 0.7.
double objective_on_doubles(const sample& s, double linf, double k, double t0, double a) {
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

void reset_registry() {
  initial_params::varsptr.~adlist_ptr();
  new (&initial_params::varsptr) adlist_ptr(initial_params::max_num_initial_params);
  initial_params::num_initial_params = 0;
  initial_params::max_number_phases = 1;
  initial_params::current_phase = 1;
}

void BM_GrowthFit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const sample s = make_sample(n);
  const run_setup setup(n);
  ad_printf = nullptr;  // the minimiser's reports are not part of the cost
  long evaluations = 0;
  double fit_seconds = 0.0;
  double linf = 0.0;
  for (auto _ : state) {
    reset_registry();
    gradient_structure::set_NO_DERIVATIVES();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    growth_model m(s, 0);
    const auto start = std::chrono::steady_clock::now();
    m.minimize();
    fit_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    evaluations += m.evaluations;
    linf = value(m.linf);
  }
  benchmark::DoNotOptimize(linf);

  // One plain double evaluation of the same objective, for the ratio.
  int repeats = 0;
  double double_seconds = 0.0;
  const auto start = std::chrono::steady_clock::now();
  double sink = 0.0;
  while (double_seconds < 0.05 || repeats < 3) {
    sink += objective_on_doubles(s, 40.0, 0.35, -0.2, 0.7);
    ++repeats;
    double_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(sink);
  const double per_double = double_seconds / repeats;
  const double per_evaluation = fit_seconds / static_cast<double>(evaluations);
  state.counters["evaluations"] = static_cast<double>(evaluations) / state.iterations();
  state.counters["us_per_fg_eval"] = 1e6 * per_evaluation;
  state.counters["us_per_double_eval"] = 1e6 * per_double;
  state.counters["ratio_to_double"] = per_evaluation / per_double;
  ad_printf = std::printf;
}

BENCHMARK(BM_GrowthFit)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_in_scratch_directory(argc, argv, "growth-fit"); }
