// The set-up the two chains share.
#include "analysis/mcmc/chain_setup.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "analysis/mcmc/chain_options.hpp"
#include "analysis/mcmc/proposal_covariance_files.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "analysis/result_files.hpp"
#include "arith/dmatrix_reshaping.hpp"
#include "arith/dmatrix_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "io/binary_array_io.hpp"
#include "parameters/initial_params.hpp"

bool chain_has_reported_quantities() {
  if (stddev_params::num_stddev_params != 0) return true;
  std::cerr << " You must declare at least one object of type sdreport " << std::endl;
  std::cerr << " to do the mcmc calculations" << std::endl;
  return false;
}

// The last activation set here stays in force on return: random effects inactive when mcmc2_flag
// is 0, active otherwise. Callers then size and fill their parameter vector from sampled, so a
// change of the final state would put the two out of step.
chain_counts count_chain_parameters(int mcmc2_flag) {
  initial_params::set_inactive_random_effects();
  initial_params::nvarcalc();
  initial_params::set_active_random_effects();
  chain_counts c{initial_params::nvarcalc(), 0};
  c.sampled = initial_params::nvarcalc();
  if (mcmc2_flag == 0) {
    initial_params::set_inactive_random_effects();
    c.sampled = initial_params::nvarcalc();
  }
  return c;
}

namespace {

// The reduction power of -mcrb: N/10 for an integer N in 1..9, 0.5 for no N
// (after a message for any other N).
double reduction_power(const chain_option& rb) {
  if (rb.values == 0) return 0.5;
  const int n = std::atoi(rb.first_value);
  // The division is by a double: N = 3 gives 0.3, where integer division would give 0. N = 10 is
  // out of range and falls through to the message and 0.5.
  if (n >= 1 && n <= 9) return n / 10.0;
  std::cerr << " -mcrb argument must be integer between 1 and 9 -- using default of 5" << std::endl;
  return 0.5;
}

}  // namespace

// When several options are given, -mcdiag wins over -mcec, and -mcec over -mcrb. Only the
// covariance_file branch fills old_scale; for bgs_file it stays empty, and the Hamiltonian chain
// fetches the stored scale itself through read_old_scale.
chain_covariance choose_chain_covariance(int nvar, double dscale, int mcmc2_flag) {
  chain_covariance c{dmatrix(1, nvar, 1, nvar), covariance_source::diagonal, dvector()};
  const chain_option rb = find_chain_option("-mcrb");
  if (find_chain_option("-mcdiag").given) {
    std::cout << " Setting covariance matrix to diagonal with entries " << dscale << std::endl;
    c.S = dscale * identity_matrix(1, nvar);
  } else if (find_chain_option("-mcec").given) {
    c.source = covariance_source::empirical;
    read_empirical_covariance_matrix(nvar, c.S, adstring());
  } else if (rb.given) {
    c.source = covariance_source::reduced_correlation;
    read_hessian_matrix_and_scale1(nvar, c.S, reduction_power(rb), mcmc2_flag);
  } else if (mcmc2_flag == 0) {
    c.source = covariance_source::covariance_file;
    c.old_scale.allocate(1, nvar);
    int flag = 0;
    read_covariance_matrix(c.S, nvar, flag, c.old_scale);
  } else {
    c.source = covariance_source::bgs_file;
    c.S = read_bgs_covariance(nvar);
  }
  return c;
}

dmatrix read_bgs_covariance(int nvar) {
  const std::string name(static_cast<const char*>(program_file_name(".bgs")));
  dmatrix S(1, nvar, 1, nvar);
  uistream in(name.c_str());
  if (!in) {
    ad_fatal("error opening file " + name + "\n", 1);
    return S;
  }
  int n = 0;
  in >> n;
  if (!in) {
    ad_fatal("error reading from file " + name + "\n", 1);
    return S;
  }
  // The size is settled before any row is read: the rows below take nvar doubles each, so with
  // another n the row boundaries would fall in the wrong places and the matrix would be scrambled
  // without a read error.
  if (n != nvar) {
    ad_fatal("size error reading from " + name + "\n", 1);
    return S;
  }
  // The loop stops at the first row that fails, and the check after it reports the failure.
  // Whatever follows the matrix in the file is left unread.
  for (int i = 1; i <= nvar && in; ++i) in >> S(i);
  if (!in) ad_fatal("error reading from file " + name + "\n", 1);
  return S;
}
