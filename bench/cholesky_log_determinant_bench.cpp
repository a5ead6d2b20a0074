// Cost of the log-determinant of a variable n x n matrix through its
// Cholesky factor, recorded and differentiated (the matrix filled from the
// independent variables, ln_det_choleski, the reverse sweep), against the
// same log-determinant on doubles: the constant factor and twice the sum of
// the logarithms of its diagonal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fvar.hpp>

namespace {

// B B' / n + I with B(i, j) = sin(1 + 1.7 i + 0.9 j + 0.3 i j): positive definite.
dmatrix positive_definite(int n) {
  dmatrix s(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double t = 0.0;
      for (int k = 1; k <= n; ++k) {
        t += std::sin(1 + 1.7 * i + 0.9 * k + 0.3 * i * k) * std::sin(1 + 1.7 * j + 0.9 * k + 0.3 * j * k);
      }
      s(i, j) = t / n + (i == j ? 1.0 : 0.0);
    }
  }
  return s;
}

double ln_det_on_doubles(const dmatrix& s) {
  const dmatrix l = choleski_decomp(s);
  double t = 0.0;
  for (int i = l.rowmin(); i <= l.rowmax(); ++i) t += std::log(l(i, i));
  return 2.0 * t;
}

void BM_LnDetCholeskyPlainDoubles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const dmatrix s = positive_definite(n);
  for (auto _ : state) benchmark::DoNotOptimize(ln_det_on_doubles(s));
}

void BM_LnDetCholeskyRecordAndSweep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const dmatrix s = positive_definite(n);
  const unsigned saved_limit = gradient_structure::MAX_NVAR_OFFSET;
  gradient_structure::set_MAX_NVAR_OFFSET(static_cast<unsigned>(n * n));
  {
    // Room in the array block for the independent variables and the matrix.
    gradient_structure engine(static_cast<long>(2 * n * n * sizeof(double)) + (1L << 20));
    independent_variables x(1, n * n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) x((i - 1) * n + j) = s(i, j);
    }
    dvector g(1, n * n);
    for (auto _ : state) {
      dvar_vector v(x);
      dvar_matrix m(1, n, 1, n);
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) m(i, j) = v((i - 1) * n + j);
      }
      dvariable f = ln_det_choleski(m);
      gradcalc(n * n, g);
      benchmark::DoNotOptimize(g(1));
    }
  }
  gradient_structure::set_MAX_NVAR_OFFSET(saved_limit);
}

}  // namespace

BENCHMARK(BM_LnDetCholeskyPlainDoubles)->Arg(10)->Arg(100);
BENCHMARK(BM_LnDetCholeskyRecordAndSweep)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
