// Cost of the log-determinant and linear solve of a variable matrix with
// their gradient, against the same computation on doubles: the function is
// ln_det(A) + sum(solve(A, b)) for a fixed n x n matrix A and vector b. The
// recorded run starts from n^2 + n independent variables copied into A and
// b (as a model's parameters would be), records both routines and sweeps.
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <random>

namespace {

struct system_values {
  dmatrix a;
  dvector b;
  explicit system_values(int n) : a(1, n, 1, n), b(1, n) {
    std::mt19937 bits(2024u);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) a(i, j) = u(bits) + (i == j ? 4.0 : 0.0);
      b(i) = u(bits);
    }
  }
};

void BM_LnDetPlusSolveDoubles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const system_values s(n);
  for (auto _ : state) {
    int sign = 1;
    const double f = ln_det(s.a, sign) + sum(solve(s.a, s.b));
    benchmark::DoNotOptimize(f);
  }
}

void BM_LnDetPlusSolveRecorded(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int nvar = n * n + n;
  const system_values s(n);
  gradient_structure::set_MAX_NVAR_OFFSET(static_cast<unsigned>(nvar));
  {
    gradient_structure engine(64L * nvar * static_cast<long>(sizeof(double)) + (1L << 20));
    independent_variables start(1, nvar);
    int k = 1;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) start(k++) = s.a(i, j);
    }
    for (int i = 1; i <= n; ++i) start(k++) = s.b(i);
    dvector g(1, nvar);
    for (auto _ : state) {
      dvar_vector x(start);
      dvar_matrix a(1, n, 1, n);
      dvar_vector b(1, n);
      k = 1;
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) a(i, j) = x(k++);
      }
      for (int i = 1; i <= n; ++i) b(i) = x(k++);
      dvariable f = ln_det(a) + sum(solve(a, b));
      gradcalc(nvar, g);
      benchmark::DoNotOptimize(g(1));
    }
  }
  gradient_structure::set_MAX_NVAR_OFFSET(500);
}

}  // namespace

BENCHMARK(BM_LnDetPlusSolveDoubles)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LnDetPlusSolveRecorded)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
