// The standard deviations and correlations users read: by the delta method,
// the covariance of the unconstrained parameters (from the inverted Hessian)
// and the gradients of the reported quantities become covariances of the
// model-scale parameters (through the scale vector) and of the reported
// quantities. Their lower triangle, kept at 6 significant digits, becomes the
// correlations; the ".std" report lists values and standard deviations, the
// ".cor" report adds the correlations and the log-determinant of the
// model-scale Hessian. A random-effects model's triangle covers every random
// effect, so its rows are formatted without the stream's per-number work.
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/reports/covariance_registration.hpp"
#include "analysis/reports/covariance_triangle.hpp"
#include "analysis/reports/stddev_params.hpp"
#include "analysis/result_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/sort.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "io/stream_format.hpp"
#include "io/text_array_io.hpp"
#include "linalg/determinant.hpp"
#include "linalg/symmetric_eigen.hpp"
#include "parameters/initial_params.hpp"
#include "program/result_file.hpp"

namespace {

const char not_positive_definite[] = "Estimated covariance matrix may not be positive definite";

std::string text(const adstring& s) { return std::string(static_cast<const char*>(s)); }

void blanks(std::ostream& s, int n) {
  for (int k = 0; k < n; ++k) s << ' ';
}

// The covariance of the unconstrained parameters from the covariance file:
// its count must be nvar and its nvar rows must be there.
bool read_covariance(int nvar, dmatrix& S) {
  uistream cif(result_file_name(".cov"));
  int tmp_nvar = 0;
  cif >> tmp_nvar;
  if (!cif || tmp_nvar != nvar) {
    ad_fatal("Incorrect number of independent variables in file model.cov\n", 1);
    return false;
  }
  for (int i = 1; i <= nvar && cif; ++i) cif >> S(i);
  if (!cif) {
    ad_fatal("error reading covariance matrix from model.cov\n", 1);
    return false;
  }
  return true;
}

// One correlation of a ".cor" row: a blank, then the value in fixed notation
// with 4 decimals, right-aligned in 7 characters.
void append_correlation(std::string& line, double v) {
  char text[352];
  const char* const end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 4).ptr;
  const std::size_t length = static_cast<std::size_t>(end - text);
  line.append(length < 7 ? 8 - length : 1, ' ');
  line.append(text, length);
}

// The report rows' value and standard deviation.
void write_value_and_sd(std::ostream& s, double v, double sd) {
  s << setscientific() << std::setw(11) << std::setprecision(4) << v << ' ' << std::setw(10)
    << std::setprecision(4) << sd;
}

}  // namespace

void function_minimizer::sd_routine() {
  const int nvar = initial_params::nvarcalc();
  dvector x(1, nvar);
  initial_params::xinit(x);
  initial_params::restore_start_phase();
  const int nvar1 = initial_params::nvarcalc();
  // With random effects the scale vector covers all nvar1 parameters, so the
  // unconstrained values it is computed from must cover them too.
  if (nvar1 != nvar) {
    x.deallocate();
    x.allocate(1, nvar1);
    initial_params::xinit(x);
  }

  // Labels: the active parameter objects, then the reported objects.
  int num_active_objects = 0;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    if (initial_params::varsptr[i]->active_in_current_phase()) ++num_active_objects;
  }
  const int num_labels = num_active_objects + stddev_params::num_stddev_params;
  if (num_labels > 0) {
    param_labels.allocate(1, num_labels);
    if (param_size.allocated()) param_size.deallocate();
    param_size.allocate(1, num_labels);
  }
  int max_label = 0;
  {
    int k = 0;
    for (int i = 0; i < initial_params::num_initial_params; ++i) {
      initial_params* p = initial_params::varsptr[i];
      if (!p->active_in_current_phase()) continue;
      ++k;
      param_labels[k] = adstring(p->label());
      param_size(k) = p->size_count();
    }
    for (int i = 0; i < stddev_params::num_stddev_params; ++i) {
      stddev_params* p = stddev_params::stddevptr[i];
      ++k;
      param_labels[k] = adstring(p->label());
      param_size(k) = p->size_count();
    }
    for (int j = 1; j <= num_labels; ++j) {
      const int len = static_cast<int>(std::strlen(param_labels[j]));
      if (len > max_label) max_label = len;
    }
  }
  const int ndvar = stddev_params::num_stddev_calc();
  const int N = nvar1 + ndvar;

  dmatrix S(1, nvar, 1, nvar);
  if (!read_covariance(nvar, S)) return;

  dvector scale(1, nvar1);
  initial_params::stddev_scale(scale, x);
  // log det of the Hessian in model-scale parameters: the covariance of the
  // nvar unconstrained parameters and their nvar scale factors.
  double ld = 0.0;
  for (int k = 1; k <= nvar; ++k) ld -= 2.0 * std::log(scale(k));
  {
    int sgn = 0;
    ld -= ln_det(S, sgn);
  }

  initial_params::set_active_random_effects();

  covariance_triangle lower(N);
  const adstring dep_name = result_file_name(".dep");
  cifstream dep_file(dep_name, static_cast<int>(std::ios::in), '#');
  dmatrix B;
  const dmatrix* C = &S;
  int n = nvar;
  if (nvar != nvar1) {
    int check = 0;
    int scratch = 0;
    dep_file >> check >> scratch;
    if (check != nvar1) {
      ad_fatal(" tmp_nvar != nvar1 in file " + text(dep_name) + "\n", 1);
      return;
    }
    B.allocate(1, nvar1, 1, nvar1);
    B.initialize();
    get_bigS(ndvar, nvar1, nvar, S, B, scale);
    const adstring bgs_name = program_file_name(".bgs");
    result_file<uostream> bgs(text(bgs_name));
    bgs << nvar1;
    bgs << B;
    bgs.commit();
    C = &B;
    n = nvar1;
  }
  const dmatrix& cov = *C;

  dvector diag(1, N);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) lower.set(i, j, cov(i, j) * scale(i) * scale(j));
    diag(i) = cov(i, i) * scale(i) * scale(i);
  }

  if (nvar == nvar1) {
    int check = 0;
    int scratch = 0;
    dep_file >> check >> scratch;
    if (check != nvar) {
      ad_fatal(" tmp_nvar != nvar1 in file " + text(dep_name) + "\n", 1);
      return;
    }
  }
  if (ndvar > 0) {
    dmatrix dep(1, ndvar, 1, n);
    dep_file >> dep;
    // Gradient lines that are missing or short would enter the report as
    // whatever the matrix held.
    if (!dep_file) {
      ad_fatal("Error reading the gradients of the dependent variables from file " +
                   text(dep_name) + "\n",
               1);
      return;
    }
    for (int i = 1; i <= ndvar; ++i) {
      for (int j = 1; j <= n; ++j) lower.set(n + i, j, (dep(i) * cov(j)) * scale(j));
      const dvector u = dep(i) * cov;
      for (int j = 1; j <= i; ++j) lower.set(n + i, n + j, u * dep(j));
      diag(n + i) = u * dep(i);
      if (diag(n + i) <= 0.0) {
        std::cerr << not_positive_definite << std::endl;
        std::cerr << sort(eigenvalues(cov)) << std::endl;
      }
    }
  }

  const adstring cor_name = program_file_name(".cor");
  const adstring std_name = program_file_name(".std");
  result_file<std::ofstream> ofsd(static_cast<const char*>(cor_name));
  result_file<std::ofstream> ofsstd(static_cast<const char*>(std_name));

  dvector values(1, N);
  {
    int ii = 1;
    initial_params::copy_all_values(values, ii);
    stddev_params::copy_all_values(values, ii);
  }

  for (int i = 1; i <= nvar1; ++i) {
    if (diag(i) <= 0.0) {
      ad_fatal(std::string(not_positive_definite) + "\n", 1);
      return;
    }
    diag(i) = std::sqrt(diag(i));
  }
  for (int i = nvar1 + 1; i <= N; ++i) {
    if (diag(i) < 0.0) {
      ad_fatal(std::string(not_positive_definite) + "\n", 1);
      return;
    }
    if (diag(i) > 0.0) diag(i) = std::sqrt(diag(i));
  }

  if (ndvar > 0) {
    dvector reported(1, ndvar);
    for (int k = 1; k <= ndvar; ++k) reported(k) = diag(nvar1 + k);
    int ii = 0;
    stddev_params::get_all_sd_values(reported, ii);
  }

  ofsd << " The logarithm of the determinant of the hessian = " << ld << '\n';
  ofsd << " index  " << " name  ";
  blanks(ofsd, max_label - 5);
  ofsd << "  value      std dev   ";
  for (int k = 1; k <= N; ++k) ofsd << ' ' << std::setw(4) << k << "   ";
  ofsd << '\n';
  ofsstd << " index  " << " name ";
  blanks(ofsstd, max_label - 5);
  ofsstd << "  value      std dev   " << '\n';

  dmatrix* gauss = GAUSS_varcovariance_matrix;
  if (gauss) gauss->initialize();

  int lc = 1;  // the label of the current row
  int ic = 1;  // the current row's place among its label's rows
  dvector tmp(1, N);
  std::string correlations;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= i; ++j) {
      if (diag(i) == 0.0 || diag(j) == 0.0) {
        tmp(j) = 0.0;
      } else if (j == i) {
        tmp(i) = 1.0;
      } else {
        tmp(j) = lower(i, j) / (diag(i) * diag(j));
      }
    }

    // An object without elements has no rows of its own.
    while (lc < num_labels && param_size(lc) == 0) ++lc;
    const char* label = lc <= num_labels ? static_cast<const char*>(param_labels[lc]) : "";
    const int label_length = static_cast<int>(std::strlen(label));
    ofsd << "  " << std::setw(4) << i << "   " << label;
    ofsstd << "  " << std::setw(4) << i << "   " << label;
    if (lc > num_active_objects && likeprof_params::num_likeprof_params > 0) {
      for (int k = 0; k < likeprof_params::num_likeprof_params; ++k) {
        likeprof_params* p = likeprof_params::likeprofptr[k];
        if (std::strcmp(p->label(), label) == 0) p->get_sigma() = diag(i);
      }
    }
    blanks(ofsd, max_label + 1 - label_length);
    blanks(ofsstd, max_label + 1 - label_length);
    if (lc <= num_labels && ++ic > param_size(lc)) {
      ++lc;
      ic = 1;
    }

    write_value_and_sd(ofsd, values(i), diag(i));
    ofsd << ' ';
    write_value_and_sd(ofsstd, values(i), diag(i));

    if (gauss && i >= gauss->rowmin() && i <= gauss->rowmax()) {
      dvector& row = (*gauss)(i);
      row(1) = diag(i);
      for (int j = 1; j <= i && j < row.indexmax(); ++j) row(j + 1) = tmp(j);
    }

    correlations.clear();
    for (int j = 1; j <= i; ++j) append_correlation(correlations, tmp(j));
    correlations += '\n';
    ofsd << correlations;
    ofsstd << '\n';
  }
  ofsd.commit();
  ofsstd.commit();
}
