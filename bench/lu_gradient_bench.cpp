// Cost of the dense routines of a variable matrix with their gradient.
// - ln_det(A) + sum(solve(A, b)) against the same computation in this
//   library's own double routines;
// - with Eigen 3 present: the gradients of sum(inv(A)), of sum(solve(A, b))
//   and of ln_det(A) against the same values computed on doubles in Eigen,
//   and the log-determinant's also against its gradient A^-T written by hand
//   in Eigen. The counter x_double is the ratio, measured in the same
//   iterations (see recorded_evaluation.hpp).
// Every recorded run starts from independent variables copied into A (and b),
// as a model's parameters would be, and its buffers are large enough that
// nothing spills.
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <random>
#include <vector>

#ifdef MORVIL_BENCH_HAS_EIGEN
#include <Eigen/Dense>
#endif

#include "recorded_evaluation.hpp"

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
  // A's elements row by row, then (with_b) b's.
  std::vector<double> flat(bool with_b) const {
    std::vector<double> v;
    for (int i = a.rowmin(); i <= a.rowmax(); ++i) {
      for (int j = a.colmin(); j <= a.colmax(); ++j) v.push_back(a(i, j));
    }
    if (with_b) {
      for (int i = b.indexmin(); i <= b.indexmax(); ++i) v.push_back(b(i));
    }
    return v;
  }
};

// Room for a few n x n matrices everywhere, so that nothing spills.
stack_buffers no_spill_buffers(int n) {
  stack_buffers buffers;
  buffers.gradient_stack_entries = 4L * n * n + 4096;
  buffers.derivative_info_bytes = 8L * n * n * static_cast<long>(sizeof(double)) + (1L << 20);
  return buffers;
}
unsigned long array_bytes(int n) { return 16UL * n * n * sizeof(double) + (1UL << 20); }

// A from the first n^2 independent variables, b (when asked) from the next n.
dvar_matrix matrix_from(const dvar_vector& x, int n) {
  dvar_matrix a(1, n, 1, n);
  int k = 1;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) a(i, j) = x(k++);
  }
  return a;
}
dvar_vector vector_from(const dvar_vector& x, int n) {
  dvar_vector b(1, n);
  for (int i = 1; i <= n; ++i) b(i) = x(n * n + i);
  return b;
}

template <class Recorded, class Plain>
void run(benchmark::State& state, bool with_b, Recorded recorded, Plain plain) {
  const int n = static_cast<int>(state.range(0));
  const system_values s(n);
  const std::vector<double> start = s.flat(with_b);
  gradient_structure::set_MAX_NVAR_OFFSET(static_cast<unsigned>(start.size()));
  record_and_sweep(state, start, no_spill_buffers(n), array_bytes(n),
                   [&](const dvar_vector& x) { return recorded(x, n); }, [&] { return plain(s); });
  gradient_structure::set_MAX_NVAR_OFFSET(500);
}

dvariable ln_det_plus_sum_of_solve(const dvar_vector& x, int n) {
  const dvar_matrix a = matrix_from(x, n);
  return ln_det(a) + sum(solve(a, vector_from(x, n)));
}
dvariable sum_of_inverse(const dvar_vector& x, int n) { return sum(inv(matrix_from(x, n))); }
dvariable sum_of_solve(const dvar_vector& x, int n) { return sum(solve(matrix_from(x, n), vector_from(x, n))); }
dvariable log_determinant(const dvar_vector& x, int n) { return ln_det(matrix_from(x, n)); }

void BM_LnDetPlusSolveOverOwnDoubles(benchmark::State& state) {
  run(state, true, ln_det_plus_sum_of_solve, [](const system_values& s) {
    int sign = 1;
    return ln_det(s.a, sign) + sum(solve(s.a, s.b));
  });
}

#ifdef MORVIL_BENCH_HAS_EIGEN

using eigen_matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The system in Eigen's types, made once for each benchmark.
struct eigen_system {
  eigen_matrix a;
  Eigen::VectorXd b;
  explicit eigen_system(const system_values& s) : a(s.a.rowsize(), s.a.colsize()), b(s.b.size()) {
    for (int i = 0; i < a.rows(); ++i) {
      for (int j = 0; j < a.cols(); ++j) a(i, j) = s.a(i + 1, j + 1);
      b(i) = s.b(i + 1);
    }
  }
};

template <class Recorded, class Eigen_computation>
void run_against_eigen(benchmark::State& state, bool with_b, Recorded recorded, Eigen_computation plain) {
  const system_values s(static_cast<int>(state.range(0)));
  const eigen_system e(s);
  run(state, with_b, recorded, [&](const system_values&) { return plain(e); });
}

void BM_InverseGradientOverEigenInverse(benchmark::State& state) {
  run_against_eigen(state, false, sum_of_inverse, [](const eigen_system& e) { return e.a.inverse().sum(); });
}

void BM_SolveGradientOverEigenSolve(benchmark::State& state) {
  run_against_eigen(state, true, sum_of_solve,
                    [](const eigen_system& e) { return e.a.partialPivLu().solve(e.b).sum(); });
}

double eigen_log_abs_determinant(const Eigen::PartialPivLU<eigen_matrix>& lu) {
  return lu.matrixLU().diagonal().array().abs().log().sum();
}

void BM_LnDetGradientOverEigenLnDet(benchmark::State& state) {
  run_against_eigen(state, false, log_determinant,
                    [](const eigen_system& e) { return eigen_log_abs_determinant(e.a.partialPivLu()); });
}

// d log |det A| / dA = A^-T, from the same factors.
void BM_LnDetGradientOverHandWrittenGradient(benchmark::State& state) {
  run_against_eigen(state, false, log_determinant, [](const eigen_system& e) {
    const Eigen::PartialPivLU<eigen_matrix> lu(e.a);
    const eigen_matrix gradient = lu.inverse().transpose();
    return eigen_log_abs_determinant(lu) + gradient(0, 0);
  });
}

#endif

}  // namespace

// 10 is the smoke run's size.
#define DENSE_SIZES ->Arg(10)->Arg(50)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_LnDetPlusSolveOverOwnDoubles) DENSE_SIZES;
#ifdef MORVIL_BENCH_HAS_EIGEN
BENCHMARK(BM_InverseGradientOverEigenInverse) DENSE_SIZES;
BENCHMARK(BM_SolveGradientOverEigenSolve) DENSE_SIZES;
BENCHMARK(BM_LnDetGradientOverEigenLnDet) DENSE_SIZES;
BENCHMARK(BM_LnDetGradientOverHandWrittenGradient) DENSE_SIZES;
#endif

BENCHMARK_MAIN();
