// Log-determinants of the Hessian that the last Hessian run wrote: of the
// whole symmetrised matrix, and of the matrix restricted to the complement of
// a direction g (a profiled quantity's gradient), either with the curvature
// along g replaced by 1 or expressed in a basis of the complement and in
// model-scale parameters. The profile code weighs its points with them.
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "analysis/result_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/binary_array_io.hpp"
#include "linalg/determinant.hpp"
#include "parameters/initial_params.hpp"

namespace {

// The messages that differ between the readers.
struct reader_messages {
  const char* open_failure;   // the message of a file that cannot be opened
  const char* open_suffix;    // when set, the file name and this follow it
  bool print_count;           // "nvar =" and the count on standard output
};

// The symmetrised nvar x nvar Hessian from the file. A determinant of a
// matrix that was never read, or read with another layout, means nothing,
// so a file that cannot be opened, holds another count or is too short ends
// the run with the message and status 1. False when the exit hook returned;
// the determinants are then not a number, so no caller can take one for a
// value.
bool read_symmetric_hessian(const reader_messages& messages, int nvar, dmatrix& h) {
  const adstring name = result_file_name(".hes");
  uistream ifs(name);
  if (!ifs) {
    std::string text = messages.open_failure;
    if (messages.open_suffix) text += std::string(static_cast<const char*>(name)) + messages.open_suffix;
    ad_fatal(text + "\n", 1);
    return false;
  }
  int file_nvar = 0;
  ifs >> file_nvar;
  if (messages.print_count) std::cout << "nvar =" << file_nvar << std::endl;
  if (ifs && file_nvar != nvar) {
    ad_fatal_stdout("the number of independent variables is wrong in quillet.hes\n", 1);
    return false;
  }
  h.allocate(1, nvar, 1, nvar);
  for (int i = 1; i <= nvar && ifs; ++i) ifs >> h(i);
  if (!ifs) {
    ad_fatal("Error reading the hessian from file quillet.hes\n", 1);
    return false;
  }
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j < i; ++j) {
      const double mean = (h(i, j) + h(j, i)) * 0.5;
      h(i, j) = mean;
      h(j, i) = mean;
    }
  }
  return true;
}

// log |det m|, with the sign line and the given error when the sign is not
// positive.
double checked_ln_det(const dmatrix& m, const char* error, bool print_sign) {
  int sgn = 0;
  const double ld = ln_det(m, sgn);
  if (sgn <= 0) {
    if (print_sign) std::cerr << "sgn = " << sgn << std::endl;
    std::cerr << error << std::endl;
  }
  return ld;
}

// P = I - u u' for the unit vector u along g; row i is P(i).
dmatrix projector_rows(const dvector& g, int nvar) {
  const dvector u = g / norm(g);
  dmatrix p(1, nvar, 1, nvar);
  for (int i = 1; i <= nvar; ++i) {
    p(i) = -u(i) * u;
    p(i, i) += 1.0;
  }
  return p;
}

const double not_read = std::numeric_limits<double>::quiet_NaN();

const reader_messages restricted_reader{"Error opening file quillet.hes", nullptr, false};

}  // namespace

double function_minimizer::unrestricted_hess_determinant() {
  const int nvar = initial_params::nvarcalc();
  dmatrix h;
  const reader_messages messages{"Error opening file ", " in unrestricted_hess_determinant", true};
  if (!read_symmetric_hessian(messages, nvar, h)) return not_read;
  return checked_ln_det(h, "Error Hessian is not positive definite", true);
}

double function_minimizer::hess_determinant(int stop) {
  if (stop) return 50.0;
  const int nvar = initial_params::nvarcalc();
  dmatrix h;
  if (!read_symmetric_hessian(restricted_reader, nvar, h)) return not_read;
  return checked_ln_det(h, "Error restricted Hessian is not positive definite", true);
}

double function_minimizer::projected_hess_determinant(const dvector& g, int stop) {
  if (stop) return -50.0;
  const int nvar = initial_params::nvarcalc();
  dmatrix h;
  if (!read_symmetric_hessian(restricted_reader, nvar, h)) return not_read;
  const dvector u = g / norm(g);
  const dmatrix p = projector_rows(g, nvar);
  // The curvature along g becomes 1; across it, that of the projected H.
  dmatrix m(1, nvar, 1, nvar);
  for (int i = 1; i <= nvar; ++i) {
    const dvector hp = h * p(i);
    for (int j = 1; j <= i; ++j) {
      m(i, j) = u(i) * u(j) + hp * p(j);
      m(j, i) = m(i, j);
    }
  }
  return checked_ln_det(m, "Error restricted Hessian is not positive definite", false);
}

double function_minimizer::projected_hess_determinant(const dvector& g, int stop,
                                                      const dvector& scale, double& lgram) {
  if (stop) return -50.0;
  const int nvar = initial_params::nvarcalc();
  dmatrix h;
  if (!read_symmetric_hessian(restricted_reader, nvar, h)) return not_read;
  const dmatrix p = projector_rows(g, nvar);

  // The rows of P span the complement of g; the shortest row is the one
  // dependent on the others and is left out.
  int dropped = 1;
  double shortest = norm(p(1));
  for (int i = 2; i <= nvar; ++i) {
    const double n = norm(p(i));
    if (n < shortest) {
      shortest = n;
      dropped = i;
    }
  }
  const int nb = nvar - 1;
  dmatrix basis(1, nb, 1, nvar);
  for (int i = 1, k = 1; i <= nvar; ++i) {
    if (i != dropped) basis(k++) = p(i);
  }

  dmatrix gram(1, nb, 1, nb);
  for (int i = 1; i <= nb; ++i) {
    for (int j = 1; j <= nb; ++j) gram(i, j) = basis(i) * basis(j);
  }
  int gram_sign = 0;
  lgram = ln_det(gram, gram_sign);

  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) h(i, j) /= scale(i) * scale(j);
  }
  dmatrix m(1, nb, 1, nb);
  for (int i = 1; i <= nb; ++i) {
    const dvector hb = h * basis(i);
    for (int j = 1; j <= nb; ++j) m(i, j) = hb * basis(j);
  }
  return checked_ln_det(m, "Error restricted Hessian is not positive definite", false);
}
