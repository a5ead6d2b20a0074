// Cost of the log-determinant and a solve of a variable band matrix of
// bandwidth 3 with their gradient, against the same computation on doubles:
// the function is ln det S + |x|^2 with L x = b for the band factor L of S,
// the negative log-likelihood kernel of a Gaussian with a banded precision.
// The recorded run starts from the band's elements and b as independent
// variables copied into the band and the vector (as a model's parameters
// would be), records the factorisation, the log-determinant and the solve,
// and sweeps. Both must grow linearly in n; the complexity fits say so.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fvar.hpp>

namespace {

constexpr int bandwidth = 3;

// A diagonally dominant band: every pivot is positive.
struct band_values {
  banded_symmetric_dmatrix s;
  dvector b;
  explicit band_values(int n) : s(1, n, bandwidth), b(1, n) {
    for (int i = 1; i <= n; ++i) {
      s(i, i) = 4.0 + 0.5 * std::sin(0.9 * i);
      for (int k = 1; k < bandwidth && i - k >= 1; ++k) s(i, i - k) = 0.8 * std::sin(1.3 * i + 0.7 * k) / k;
      b(i) = std::cos(0.4 * i);
    }
  }
  int count() const { return 4 * b.indexmax() - 3; }  // n + (n - 1) + (n - 2) band elements and n of b
};

void BM_BandLnDetPlusSolveDoubles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const band_values v(n);
  for (auto _ : state) {
    int ierr = 0;
    const banded_lower_triangular_dmatrix l = choleski_decomp(v.s, ierr);
    const double f = ln_det_choleski(v.s, ierr) + norm2(solve(l, v.b));
    benchmark::DoNotOptimize(f);
  }
  state.SetComplexityN(n);
}

void BM_BandLnDetPlusSolveRecorded(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const band_values values(n);
  const int nvar = values.count();
  const unsigned saved_limit = gradient_structure::MAX_NVAR_OFFSET;
  gradient_structure::set_MAX_NVAR_OFFSET(static_cast<unsigned>(nvar));
  // Room for every entry and saved value of one evaluation, so nothing spills.
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(2L * nvar + 1000);
  gradient_structure::set_CMPDIF_BUFFER_SIZE(160L * n + (1L << 20));
  {
    gradient_structure engine(64L * nvar * static_cast<long>(sizeof(double)) + (1L << 20));
    independent_variables start(1, nvar);
    int k = 1;
    for (int d = 0; d < bandwidth; ++d) {
      for (int i = 1 + d; i <= n; ++i) start(k++) = values.s(i, i - d);
    }
    for (int i = 1; i <= n; ++i) start(k++) = values.b(i);
    dvector g(1, nvar);
    for (auto _ : state) {
      dvar_vector x(start);
      banded_symmetric_dvar_matrix s(1, n, bandwidth);
      dvar_vector b(1, n);
      k = 1;
      for (int d = 0; d < bandwidth; ++d) {
        for (int i = 1 + d; i <= n; ++i) s(i, i - d) = x(k++);
      }
      for (int i = 1; i <= n; ++i) b(i) = x(k++);
      int ierr = 0;
      const banded_lower_triangular_dvar_matrix l = choleski_decomp(s, ierr);
      dvariable f = ln_det_choleski(s, ierr) + norm2(solve(l, b));
      gradcalc(nvar, g);
      benchmark::DoNotOptimize(g(1));
    }
  }
  gradient_structure::set_MAX_NVAR_OFFSET(saved_limit);
  state.SetComplexityN(n);
}

// Orders 10^3 to 10^5, with the fit of the time to a multiple of n.
void linear_growth(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

}  // namespace

BENCHMARK(BM_BandLnDetPlusSolveDoubles)->Apply(linear_growth);
BENCHMARK(BM_BandLnDetPlusSolveRecorded)->Apply(linear_growth);

BENCHMARK_MAIN();
