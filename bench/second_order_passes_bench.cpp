// Cost of recording a second-order objective and running its three replay
// passes, against the same objective on plain doubles: the log-linear count
// term f(a, b) = sum over n terms of exp(a t_i + b) - y_i (a t_i + b), six
// recorded operations a term (constant products, sums, exp, a difference
// and +=), the shape of a random-effects objective's inner terms. From
// about 10^4 terms the tape's lists spill to their files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/unit_pool.hpp"
#include "randeff.hpp"

namespace {

struct Data {
  std::vector<double> t, y;
  explicit Data(int n) : t(n), y(n) {
    for (int i = 0; i < n; ++i) {
      t[i] = 0.001 * i;
      y[i] = static_cast<double>((i * 7919) % 5);
    }
  }
};

double objective_on_doubles(double a, double b, const Data& d) {
  double f = 0;
  for (size_t i = 0; i < d.t.size(); ++i) {
    const double eta = a * d.t[i] + b;
    f += std::exp(eta) - d.y[i] * eta;
  }
  return f;
}

void BM_PlainDoubles(benchmark::State& state) {
  const Data data(static_cast<int>(state.range(0)));
  double a = 0.4, b = 0.2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(objective_on_doubles(a, b, data));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void run_pass(int pass) {
  df1b2variable::passnumber = pass;
  df1b2_gradcalc1();
}

// One recorded evaluation, then passes 1 (the Hessian), 2 and 3 (the third
// derivatives along the seeded direction), as the Laplace calculator runs them.
void BM_RecordAndThreePasses(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Data data(n);
  adpool pool;
  df1b2variable::save_adpool_pointer();
  df1b2variable::pool = &pool;
  df1b2variable::nvar = 2;
  df1b2variable::set_blocksize();
  create_main_tape();
  {
    init_df1b2vector x;
    x.allocate(1, 2);
    x(1) = 0.4;
    x(2) = 0.2;
    for (auto _ : state) {
      df1b2_gradlist::set_yes_derivatives();
      df1b2variable f(0.0);
      for (int i = 0; i < n; ++i) {
        const df1b2variable eta = x(1) * data.t[i] + x(2);
        f += exp(eta) - data.y[i] * eta;
      }
      set_dependent_variable(f);
      df1b2_gradlist::set_no_derivatives();
      run_pass(1);
      x(1).u_bar_tilde[0] = 1.0;
      run_pass(2);
      run_pass(3);
      benchmark::DoNotOptimize(*x(1).u_tilde);
      clear_tape(*f1b2gradlist);
    }
  }
  delete_main_tape();
  df1b2_gradlist::set_yes_derivatives();
  df1b2variable::passnumber = 0;
  df1b2variable::restore_adpool_pointer();
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_PlainDoubles)->RangeMultiplier(10)->Range(1000, 10000);
BENCHMARK(BM_RecordAndThreePasses)->RangeMultiplier(10)->Range(1000, 10000);

BENCHMARK_MAIN();
