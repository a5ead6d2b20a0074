// The Metropolis chain of -mcmc: a random walk over the active parameters'
// values whose steps, shaped by the estimated covariance, are drawn inside
// every parameter's bounds and corrected for that truncation by the log
// density of the reverse step. The step size is adapted to the acceptance
// rate every 200 draws early in the run. The chain saves every N-th state
// to P".psv" (-mcsave N), keeps histograms of the reported quantities and
// its restart state in P".hst", and writes the empirical covariance of its
// states to P".ecm". A restart (-mcr) continues from P".hst". A proposal
// whose evaluation fails is rejected; a start point without a value ends the
// run, naming the chain.
#include "analysis/mcmc/metropolis_chain.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "analysis/mcmc/bounded_multivariate_samplers.hpp"
#include "analysis/mcmc/chain_options.hpp"
#include "analysis/mcmc/chain_setup.hpp"
#include "analysis/mcmc/mcmc_histograms.hpp"
#include "analysis/mcmc/proposal_covariance_files.hpp"
#include "analysis/mcmc/shuffled_uniform_generator.hpp"
#include "analysis/mcmc/step_adaptation.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "arith/dmatrix_arithmetic.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/sort.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "io/text_array_io.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/determinant.hpp"
#include "linalg/matrix_inverse.hpp"
#include "linalg/symmetric_eigen.hpp"
#include "minimizers/evaluation_check.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"

int user_stop() {
  if (!ctlc_flag) return 0;
  const int c = std::cin.get();
  ctlc_flag = 0;
  return c != std::char_traits<char>::eof() && std::toupper(c) == 'Q' ? 1 : 0;
}

namespace {

const char chain_name[] = "MCMC chain";
const int bins_each_side = 800;
const double total_spread = 200.0;
// Draws after which the histograms' grids are fixed from the early draws.
const int preliminary_draws = 4800;

std::string program_file(const char* extension) {
  return std::string(static_cast<const char*>(ad_comm::adprogram_name)) + extension;
}

// The histograms of the reported quantities: before their grids exist, the
// early draws go to P".mcm" and into sums for the grids' centres and spreads.
class reported_histograms {
 public:
  explicit reported_histograms(int ndvar) : m_(1, ndvar), s_(1, ndvar), h_(1, ndvar), sum_squares_(1, ndvar) {
    m_.initialize();
    s_.initialize();
    h_.initialize();
    sum_squares_.initialize();
  }

  bool exist() const { return exist_; }

  // The histograms and the chain's state from P".hst".
  bool read(dvector& parsave, long& seed, double& scale_factor) {
    const int ndvar = m_.indexmax();
    counts_.allocate(1, ndvar, -bins_each_side, bins_each_side);
    if (!read_hist_data(counts_, h_, m_, s_, parsave, seed, scale_factor)) return false;
    centres_.allocate(1, ndvar, -bins_each_side, bins_each_side);
    for (int i = 1; i <= ndvar; ++i) {
      double c = m_(i) - 0.5 * total_spread * s_(i) + 0.5 * h_(i);
      for (int j = -bins_each_side; j <= bins_each_side; ++j, c += h_(i)) centres_(i, j) = c;
    }
    exist_ = true;
    return true;
  }

  void open_early_draws() { early_.reset(new result_file<uostream>(program_file(".mcm"))); }

  void add(const dvector& values, double log_density) {
    if (exist_) {
      add_hist_values(s_, m_, counts_, const_cast<dvector&>(values), log_density, h_, bins_each_side,
                      total_spread, 0);
      return;
    }
    if (!early_) return;
    for (int i = values.indexmin(); i <= values.indexmax(); ++i) {
      *early_ << static_cast<float>(values(i));
      m_(i) += values(i);
      sum_squares_(i) += values(i) * values(i);
    }
    *early_ << static_cast<float>(log_density);
  }

  // Fixes the grids from the first draws early draws and fills them from P".mcm".
  void build(int draws) {
    close_early_draws();
    for (int i = m_.indexmin(); i <= m_.indexmax(); ++i) {
      m_(i) /= draws;
      const double mean_square = sum_squares_(i) / draws;
      s_(i) = 2.0 * std::sqrt(1e-20 + mean_square - m_(i) * m_(i));
    }
    make_preliminary_hist(s_, m_, draws, centres_, counts_, h_, bins_each_side, total_spread, 0);
    exist_ = true;
  }

  void write(const dvector& parsave, long seed, double scale_factor) {
    print_hist_data(counts_, centres_, h_, m_, s_, parsave, seed, scale_factor);
  }

  void close_early_draws() {
    if (early_) early_->commit();
    early_.reset();
  }

 private:
  dvector m_;
  dvector s_;
  dvector h_;
  dvector sum_squares_;
  dmatrix counts_;
  dmatrix centres_;
  std::unique_ptr<result_file<uostream>> early_;
  bool exist_ = false;
};

// The start point of a new chain from the -mcpin file, or the current values.
void read_start_point(dvector& parsave) {
  const chain_option pin = find_chain_option("-mcpin");
  if (pin.given && pin.values == 0) std::cerr << "Illegal option with -mcpin" << std::endl;
  if (!pin.given || pin.values == 0) {
    initial_params::copy_all_values(parsave, 1);
    return;
  }
  cifstream in(pin.first_value, 0, '#');
  if (!in) {
    std::cerr << "Error trying to open mcmc par input file " << pin.first_value << std::endl;
    std::exit(1);
  }
  in >> parsave;
  if (!in) {
    std::cerr << "Error reading from mcmc par input file " << pin.first_value << std::endl;
    std::exit(1);
  }
}

// P".psv" for the chain's saved states: appended to with -mcr when it holds
// records of the same length, else started anew with its count. A record
// holds every parameter's value, the random effects' too, so the count in
// the header is the record's length, not the number the chain moves.
std::unique_ptr<result_file<uostream>> open_saved_states(const metropolis_options& o, int record_length) {
  const std::string name = program_file(".psv");
  bool append = false;
  if (o.continue_saved) {
    uistream old(name.c_str());
    int n = 0;
    if (!old) {
      std::cerr << "Error trying to open file" << name << " for mcrestart" << std::endl;
      std::cerr << " I am starting a new file " << std::endl;
    } else if ((old >> n, n != record_length)) {
      std::cerr << "wrong number of independent variables in" << name << std::endl;
      std::cerr << " I am starting a new file " << std::endl;
    } else {
      append = true;
    }
  }
  auto psv = std::make_unique<result_file<uostream>>(name, append ? result_write::append : result_write::replace);
  if (!append) *psv << record_length;
  return psv;
}

void divide_by(dmatrix& m, double d) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) m(i, j) /= d;
  }
}

double log_det(const dmatrix& m) {
  int sign = 0;
  return ln_det(m, sign);
}

}  // namespace

void function_minimizer::mcmc_routine(int nmcmc, int iseed0, double dscale, int restart_flag) {
  const metropolis_options o = read_metropolis_options();
  if (mcmc2_flag == 1) {
    initial_params::restore_start_phase();
    initial_params::nvarcalc();
  }
  if (!chain_has_reported_quantities()) return;
  double scale_factor = 1.0;
  const chain_counts counts = count_chain_parameters(mcmc2_flag);
  const int nvar = counts.sampled;
  const int nvar_re = counts.all_values;
  // The moments are those of the vector the chain samples, whose covariance
  // P".ecm" holds for a later -mcec: under -mcmc not the random effects.
  dvector moment_sum(1, nvar);
  dmatrix product_sum(1, nvar, 1, nvar);
  moment_sum.initialize();
  product_sum.initialize();
  const int ndvar = stddev_params::num_stddev_calc();

  independent_variables x(1, nvar);
  initial_params::xinit(x);
  initial_params::reset(dvector(x));
  dvector scale(1, nvar);
  initial_params::mc_phase = 0;
  initial_params::stddev_scale(scale, x);
  initial_params::mc_phase = 1;

  reported_histograms histograms(ndvar);
  chain_covariance cov = choose_chain_covariance(nvar, dscale, mcmc2_flag);
  dmatrix& S = cov.S;
  if (cov.source != covariance_source::diagonal) {
    for (int i = 1; i <= nvar; ++i) {
      for (int j = 1; j <= i; ++j) {
        S(i, j) *= scale(i) * scale(j);
        S(j, i) = S(i, j);
      }
    }
  }
  std::cout << sort(eigenvalues(S), 60) << std::endl;
  dscale *= 2.4;
  dmatrix chd = choleski_decomp((dscale / std::sqrt(static_cast<double>(nvar))) * S);
  dmatrix chdinv = inv(chd);

  dmatrix bounds(1, 2, 1, nvar);
  initial_params::set_all_simulation_bounds(bounds);
  // Created empty; nothing is written to it.
  result_file<std::ofstream>(program_file(".mc2")).commit();

  const int number_of_draws = nmcmc > 0 ? nmcmc : 100000;
  long seed = iseed0 > 0 ? -iseed0 : -36519;
  std::cout << "Initial seed value " << seed << std::endl;
  better_rand(seed);

  dvector parsave(1, nvar_re);
  initial_params::restore_start_phase();
  if (restart_flag == 0) {
    read_start_point(parsave);
  } else {
    const bool read = !o.no_histograms && histograms.read(parsave, seed, scale_factor);
    if (!read) {
      if (!o.no_histograms) std::cerr << " Starting the restarted chain from the current parameter values" << std::endl;
      initial_params::copy_all_values(parsave, 1);
    }
    if (seed > 0) seed = -seed;
    better_rand(seed);
    chd = scale_factor * chd;
    divide_by(chdinv, scale_factor);
  }
  initial_params::restore_all_values(parsave, 1);
  if (mcmc2_flag == 0) initial_params::set_inactive_random_effects();
  gradient_structure::set_NO_DERIVATIVES();
  // The sampled values of parsave, read while only they are active.
  dvector sampled(1, nvar);
  initial_params::copy_all_values(sampled, 1);

  result_file<std::ofstream> sims("sims");
  sims << nvar << " " << number_of_draws << std::endl;

  chain_draw_scope naming(chain_name);
  independent_variables y(1, nvar);
  initial_params::xinit(y);
  const double start_value = get_monte_carlo_value(nvar, y);
  if (!require_chain_start_value(start_value, chain_name)) return;
  double current_lp = -start_value;
  get_monte_carlo_value(nvar, y);
  dvector sdvalues(1, ndvar);
  stddev_params::copy_all_values(sdvalues, 1);

  // A restart without histograms builds them from its own early draws.
  if (restart_flag == 0 || (!o.no_histograms && !histograms.exist())) histograms.open_early_draws();
  std::unique_ptr<result_file<uostream>> psv;
  if (o.save_interval > 0) psv = open_saved_states(o, nvar_re);
  const bool saving = psv != nullptr;

  int accepted = 0;
  int window_accepted = 0;
  int draws_done = number_of_draws;
  for (int i = 0; i < number_of_draws; ++i) {
    if (user_stop()) {
      draws_done = i;
      break;
    }
    if (i % 200 == 0) {
      const double window_rate = window_accepted / 200.0;
      const double total_rate = accepted / static_cast<double>(i + 1);
      std::cout << current_lp << " " << current_lp << std::endl;
      std::cout << " mcmc sim " << i + 1 << " acceptance rate " << total_rate << " " << window_rate << std::endl;
      if (i + 1 > 50 && o.adaptation && i + 1 < o.adaptation_limit && restart_flag == 0) {
        const double factor = step_adaptation_factor(window_rate);
        if (factor != 1.0) {
          chd = factor * chd;
          scale_factor *= factor;
          divide_by(chdinv, factor);
          std::cout << (factor < 1.0 ? "decreasing step size " : "increasing step size ") << log_det(chd)
                    << std::endl;
        }
      }
      window_accepted = 0;
    }
    if (random_effects_flag) {
      initial_params::restore_start_phase();
      initial_params::restore_all_values(parsave, 1);
      if (mcmc2_flag == 0) initial_params::set_inactive_random_effects();
    } else {
      initial_params::restore_all_values(parsave, 1);
    }

    initial_params::set_all_simulation_bounds(bounds);
    double lprob = 0.0;
    const dvector step = [&] {
      if (o.uniform) return bounded_multivariate_uniform(nvar, bounds(1), bounds(2), chd, seed, lprob);
      if (o.probing) {
        return new_probing_bounded_multivariate_normal(nvar, bounds(1), bounds(2), chd, seed, lprob,
                                                       o.probing_weight);
      }
      return bounded_multivariate_normal(nvar, bounds(1), bounds(2), chd, seed, lprob);
    }();
    initial_params::add_random_vector(step);
    initial_params::xinit(y);
    initial_params::set_all_simulation_bounds(bounds);

    const dvector reverse = -1.0 * (chdinv * step);
    double lpinv = 0.0;
    if (o.uniform) {
      bounded_multivariate_uniform_mcmc(nvar, bounds(1), bounds(2), chd, seed, lpinv, reverse);
    } else if (o.probing) {
      new_probing_bounded_multivariate_normal_mcmc(nvar, bounds(1), bounds(2), chd, seed, lpinv, reverse,
                                                   o.probing_weight);
    } else {
      bounded_multivariate_normal_mcmc(nvar, bounds(1), bounds(2), chd, seed, lpinv, reverse);
    }
    naming.set_draw(i + 1);
    const double proposed_value = get_monte_carlo_value(nvar, y);
    const double proposed_lp = -proposed_value;
    if (!o.uniform && random_effects_flag) initial_params::restore_start_phase();

    const double ldiff = proposed_lp - (lprob - lpinv) - current_lp;
    const double r = better_rand(seed);
    // A proposal whose evaluation failed (a random effect at its bound, an
    // objective that is not a number) has no density: the chain stays.
    if (!is_failed_evaluation(proposed_value) && (ldiff >= 0 || std::exp(ldiff) > r)) {
      initial_params::copy_all_values(parsave, 1);
      stddev_params::copy_all_values(sdvalues, 1);
      if (random_effects_flag && mcmc2_flag == 0) initial_params::set_inactive_random_effects();
      initial_params::copy_all_values(sampled, 1);
      ++accepted;
      ++window_accepted;
      current_lp = proposed_lp;
    }
    if (saving && i % o.save_interval == 0) *psv << parsave;
    if (!o.no_histograms) histograms.add(sdvalues, current_lp);
    moment_sum += sampled;
    product_sum += outer_prod(sampled, sampled);
    if (!o.no_histograms && !histograms.exist() && accepted > 5 && i + 1 > preliminary_draws) {
      histograms.build(i + 1);
    }
  }

  if (saving) psv->commit();
  if (!o.no_histograms && !histograms.exist()) histograms.build(draws_done);
  if (!o.no_histograms && accepted > 5) histograms.write(parsave, seed, scale_factor);
  std::cout << accepted / static_cast<double>(draws_done) << std::endl;
  initial_params::mc_phase = 0;
  sims.commit();
  // With no draw there is no covariance to write.
  if (draws_done > 0) {
    adstring name = ad_comm::adprogram_name;
    write_empirical_covariance_matrix(draws_done, moment_sum, product_sum, name);
  }
  histograms.close_early_draws();
}
