// The Monte Carlo routine a model may call after its estimation: parameter
// vectors drawn around the estimate from a heavy-tailed mixture (5 % Cauchy,
// 45 % normal of a third of the spread, 50 % normal) shaped by the estimated
// correlations and standard deviations, each moved into the model within its
// bounds and evaluated with the Monte Carlo phase flag set, so that the
// model can react to the draws. It asks for a seed and a number of draws.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "analysis/mcmc/multivariate_mixture.hpp"
#include "analysis/mcmc/shuffled_uniform_generator.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "analysis/result_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "io/text_array_io.hpp"
#include "linalg/cholesky.hpp"
#include "parameters/initial_params.hpp"
#include "program/exchange_files_lock.hpp"
#include "program/result_file.hpp"

namespace {

// The covariance of the n unconstrained parameters from the covariance file.
// A file that cannot be opened is reported and then fails the count test; a
// wrong count or a short matrix ends the process.
dmatrix read_covariance(int n) {
  const adstring name = result_file_name(".cov");
  uistream ifs(name);
  if (!ifs) std::cerr << "Error trying to open file " << name << " for reading" << std::endl;
  int count = 0;
  ifs >> count;
  if (count != n) {
    std::cerr << "Incorrect number of independent variables in file" << name << std::endl;
    std::exit(1);
  }
  // Row by row: the matrix reader would stop with its own message.
  dmatrix s(1, n, 1, n);
  for (int i = 1; i <= n && ifs; ++i) ifs >> s(i);
  if (!ifs) {
    std::cerr << "error reading covariance matrix from " << name << std::endl;
    std::exit(1);
  }
  return s;
}

// The seed and the number of draws from standard input, each after its
// prompt; what cannot be read keeps its default.
template <class T>
T prompted(const char* prompt, T fallback) {
  std::cout << prompt << std::endl;
  T v;
  return std::cin >> v ? v : fallback;
}

// The mixture component of a draw from a uniform number.
int mixture_kind(double u) {
  if (u < 0.05) return 1;  // Cauchy
  if (u < 0.5) return 2;   // normal of a third of the spread
  return 0;                // normal
}

}  // namespace

void function_minimizer::monte_carlo_routine() {
  initial_params::mc_phase = 1;
  if (stddev_params::num_stddev_params == 0) {
    initial_params::mc_phase = 0;
    return;
  }
  const int n = initial_params::nvarcalc();
  dvector x(1, n);
  initial_params::xinit(x);
  dvector scale_mc(1, n);
  initial_params::stddev_scale(scale_mc, x);
  hold_exchange_files_lock();
  const dmatrix S = read_covariance(n);

  // The correlations and standard deviations of the model-scale parameters.
  initial_params::mc_phase = 0;
  dvector scale(1, n);
  initial_params::stddev_scale(scale, x);
  initial_params::mc_phase = 1;
  dvector sd(1, n);
  for (int i = 1; i <= n; ++i) sd(i) = std::sqrt(S(i, i)) * scale(i);
  dmatrix R(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      R(i, j) = i == j ? 1.0 : S(i, j) * scale(i) * scale(j) / (sd(i) * sd(j));
    }
  }
  const dmatrix L = choleski_decomp(R);
  {
    result_file<std::ofstream> chol("chol2");
    chol << L << '\n';
    chol.commit();
    result_file<std::ofstream>("quillet.tmp").commit();
  }

  long seed = prompted<long>("Enter value for seed", -33517);
  const int nsims = prompted<int>("Enter number of simulations", 500);
  if (seed > 0) seed = -seed;
  better_rand(seed);

  dvector xsave(1, n);
  initial_params::copy_all_values(xsave, 1);
  gradient_structure::set_NO_DERIVATIVES();
  initial_params::restore_all_values(xsave, 1);
  get_monte_carlo_value(n, x);

  dvector y(1, n);
  dvector xd(1, n);
  dvector reported(1, stddev_params::num_stddev_calc());
  for (int d = 1; d <= nsims; ++d) {
    initial_params::restore_all_values(xsave, 1);
    const int kind = mixture_kind(better_rand(seed));
    double lq = 0.0, lc = 0.0, ln3 = 0.0;
    multivariate_mixture(y, n, seed, lq, lc, ln3, kind);
    const dvector dev = L * y;
    const double lprob = 0.0;
    // Bounded values take their soft-bounded steps; their step derivatives
    // land in scale_mc, which is only scratch from here on.
    initial_params::add_random_vector(scale_mc, dev, lprob, sd);
    initial_params::xinit(xd);
    get_monte_carlo_value(n, xd);
    stddev_params::copy_all_values(reported, 1);
  }
  initial_params::mc_phase = 0;
}
