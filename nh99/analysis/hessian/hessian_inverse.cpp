// From the Hessian file to the covariance of the unconstrained parameters:
// the rows are read back and symmetrised, checked for zero rows and for the
// sign of the eigenvalues (the eigenvalue report, with eigenvectors and their
// curvatures on request), and the inverse is written as the binary covariance
// file. With -spmin, directions of negative curvature are handed back to the
// phase loop instead, which then minimises again along them.
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/result_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_reshaping.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "arith/sort.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "io/stream_format.hpp"
#include "io/text_array_io.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/matrix_inverse.hpp"
#include "linalg/symmetric_eigen.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"

namespace {

bool has_option(const char* option) {
  return option_match(ad_comm::argc, ad_comm::argv, option) > -1;
}

// The eigenvalue report's number format, set again before every block.
std::ostream& eigen_format(std::ostream& s) {
  return s << setshowpoint() << std::setw(14) << std::setprecision(10);
}

// Reads the count, the rows and the scale vector of the Hessian file into
// the matrix and vector given (both over 1..nvar). A file made for another
// number of parameters would be read as a matrix of the wrong shape, so a
// count that differs from nvar ends the run like an unreadable row. False
// when the exit hook came back after such a failure.
bool read_hessian_file(int nvar, dmatrix& hess, dvector& sscale) {
  uistream ifs(result_file_name(".hes"));
  int file_nvar = 0;
  ifs >> file_nvar;
  if (ifs && file_nvar != nvar) {
    ad_fatal("Number of active variables in file mod_hess.rpt is wrong\n", 1);
    return false;
  }
  for (int i = 1; i <= nvar; ++i) {
    ifs >> hess(i);
    if (!ifs) {
      ad_fatal("Error reading line " + std::to_string(i) + " of the hessian" +
                   " in routine hess_inv()\n",
               1);
      return false;
    }
  }
  int hybrid_flag = 0;
  ifs >> hybrid_flag;
  ifs >> sscale;
  if (!ifs) std::cerr << "Error reading sscale" << " in routine hess_inv()\n";
  return true;
}

void symmetrise_in_place(dmatrix& hess, int nvar) {
  for (int i = 2; i <= nvar; ++i) {
    for (int j = 1; j < i; ++j) {
      const double mean = (hess(i, j) + hess(j, i)) * 0.5;
      hess(i, j) = mean;
      hess(j, i) = mean;
    }
  }
}

void report_zero_rows(const dmatrix& hess, int nvar) {
  for (int i = 1; i <= nvar; ++i) {
    bool all_zero = true;
    for (int j = 1; j <= nvar && all_zero; ++j) all_zero = hess(i, j) == 0.0;
    if (all_zero) {
      std::cerr << " Hessian is 0 in row " << i << '\n'
                << " This means that the derivative if probably identically 0  for this parameter"
                << '\n';
    }
  }
}

// The rows of the Cholesky factor of the covariance as correlations, and the
// same rows divided by their diagonal element.
void write_cholesky_report(std::ostream& ofs, const dmatrix& cov, int nvar) {
  int ierr = 0;
  const dmatrix l = choleski_decomp_error(cov, ierr);
  if (ierr) return;
  ofs << std::setw(0);
  ofs << "choleski decomp of correlation" << std::endl;
  for (int i = 1; i <= nvar; ++i) ofs << dvector(l(i) / norm(l(i))) << std::endl;
  ofs << "parameterization of choleski decomnp of correlation" << std::endl;
  for (int i = 1; i <= nvar; ++i) {
    const dvector t = l(i) / norm(l(i));
    ofs << dvector(t(1, i) / t(i)) << std::endl;
  }
}

// The fatal message of a covariance that is not positive definite goes
// through the output hook; when a host has silenced the hook it still has
// to reach someone, so it goes to standard error instead.
void stop_not_positive_definite() {
  static const char message[] = "Hessian does not appear to be positive definite\n";
  if (ad_printf) {
    ad_printf("%s", message);
  } else {
    std::cerr << message;
  }
  ad_exit(1);
}

}  // namespace

void function_minimizer::hess_inv() {
  initial_params::set_inactive_only_random_effects();
  const int nvar = initial_params::nvarcalc();
  dvector x(1, nvar);
  initial_params::xinit(x);

  dmatrix hess(1, nvar, 1, nvar);
  dvector sscale(1, nvar);
  if (!read_hessian_file(nvar, hess, sscale)) return;
  symmetrise_in_place(hess, nvar);
  report_zero_rows(hess, nvar);

  const adstring report_name = program_file_name(".eva");
  result_file<std::ofstream> ofs(static_cast<const char*>(report_name));
  const dvector eigs = eigenvalues(hess);
  const dvector sorted = sort(eigs, 60);
  eigen_format(ofs) << sorted << std::endl;
  if (nvar > 0 && sorted(1) <= 0.0) {
    negative_eigenvalue_flag = 1;
    std::cout << "Warning -- Hessian does not appear to be positive definite" << std::endl;
  }

  const bool eigvec = has_option("-eigvec");
  const bool spmin = has_option("-spmin");
  const bool cross = has_option("-cross");
  std::vector<int> negative;  // eigenvectors with negative curvature
  if (eigvec || spmin) {
    const dmatrix evecs = trans(eigenvectors(hess));  // row k: eigenvector k
    eigen_format(ofs) << eigs << std::endl;
    eigen_format(ofs) << evecs << std::endl;
    for (int k = 1; k <= nvar; ++k) {
      const dvector& e = evecs(k);
      const double q = e * (hess * e);
      const double l = e * e;
      eigen_format(ofs) << q << "  " << l << std::endl;
      if (q < 0.0) negative.push_back(k);
    }
    if (spmin && !negative.empty()) {
      negative_eigenvalue_flag = 0;
      spminflag = 1;
      delete negdirections;
      const int n = static_cast<int>(negative.size());
      negdirections = new dmatrix(1, n, 1, nvar);
      for (int m = 1; m <= n; ++m) (*negdirections)(m) = evecs(negative[m - 1]);
    }
    if (cross) {
      ofs << std::endl << "  e(i)*e(j) " << std::endl;
      eigen_format(ofs) << dmatrix(evecs * trans(evecs)) << std::endl;
    }
  }

  // Every reader takes the covariance file for the inverse of the Hessian,
  // so the matrix is inverted whenever the file is to be written, whatever
  // the eigenvector options found.
  if (!spminflag) {
    hess = inv(hess);
    if (eigvec && negative.empty()) write_cholesky_report(ofs, hess, nvar);
  }
  ofs.commit();
  if (spminflag) return;

  if (!spmin) {
    for (int i = 1; i <= nvar; ++i) {
      if (hess(i, i) <= 0.0) {
        stop_not_positive_definite();
        return;
      }
    }
  }
  const adstring cov_name = result_file_name(".cov");
  result_file<uostream> cov(static_cast<const char*>(cov_name));
  cov << nvar;
  cov << hess;
  cov << gradient_structure::Hybrid_bounded_flag;
  cov << sscale;
  cov.commit();
}
