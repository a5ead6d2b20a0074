// Readers and the writer of the proposal covariance files of the MCMC chains.
#include "analysis/mcmc/proposal_covariance_files.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "analysis/result_files.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_arithmetic.hpp"
#include "arith/dmatrix_reshaping.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "arith/sort.hpp"
#include "io/binary_array_io.hpp"
#include "io/cifstream.hpp"
#include "io/text_array_io.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/matrix_inverse.hpp"
#include "linalg/symmetric_eigen.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"

namespace {

// The readers take S by constant reference yet fill it. This cast gives them the writable matrix,
// so the caller's object must not itself be defined const.
dmatrix& out(const dmatrix& x) { return const_cast<dmatrix&>(x); }

std::string program_file(const char* extension) {
  return std::string(static_cast<const char*>(ad_comm::adprogram_name)) + extension;
}

[[noreturn]] void end_reading(const std::string& message) {
  std::cerr << message << std::endl;
  std::exit(1);
}

void open_for_reading(uistream& in, const std::string& name) {
  in.open(name.c_str());
  if (!in) end_reading("Error trying to open file " + name + "  for reading");
}

// Row by row, so that a short file fails on the row it lacks instead of in
// the matrix reader, which would stop with a message of its own.
bool read_rows(uistream& in, dmatrix& m) {
  for (int i = m.rowmin(); i <= m.rowmax() && in; ++i) in >> m(i);
  return static_cast<bool>(in);
}

// The stored count and matrix of a file laid out as int32 n, n x n doubles,
// which must be nvar.
void read_counted_matrix(uistream& in, int nvar, dmatrix& S, const char* count_message,
                         const std::string& matrix_message) {
  // Starting at 0 makes a count that was never stored fail the comparison for any positive nvar.
  int n = 0;
  in >> n;
  if (n != nvar) end_reading(count_message);
  if (!read_rows(in, S)) end_reading(matrix_message);
}

// The covariance file's matrix, flag and scale vector, of the stored size n.
void read_covariance_file(uistream& in, const std::string& name, dmatrix& S, int& hbf, dvector& sscale) {
  if (!read_rows(in, S)) end_reading("error reading covariance matrix from " + name);
  in >> hbf;
  if (!in) end_reading("error reading old_hybrid_bounded_flag from " + name);
  in >> sscale;
  if (!in) end_reading("error reading sscale from " + name);
}

// Rows of unit length give F * trans(F) a diagonal of ones, which is what makes that product a
// correlation matrix.
void divide_rows_by_norm(dmatrix& F) {
  for (int i = F.rowmin(); i <= F.rowmax(); ++i) F(i) /= norm(F(i));
}

}  // namespace

// The rows of S decide how much is read before the flag, so S must already be nvar by nvar. A
// wrong count or a short file ends the process.
void read_covariance_matrix(const dmatrix& S, int nvar, int& hbf, dvector& sscale) {
  const std::string name(static_cast<const char*>(result_file_name(".cov")));
  uistream in;
  open_for_reading(in, name);
  int n = 0;
  in >> n;
  if (n != nvar) end_reading("Incorrect number of independent variables in file model.cov");
  read_covariance_file(in, name, out(S), hbf, sscale);
}

// Takes the size from the file instead of checking it against an expected one, and hands it back
// through nvar.
dvector read_old_scale(int& nvar) {
  const std::string name(static_cast<const char*>(result_file_name(".cov")));
  uistream in;
  open_for_reading(in, name);
  int n = 0;
  in >> n;
  if (!in || n < 1) end_reading("error reading covariance matrix from " + name);
  nvar = n;
  // Read only to move the stream past the matrix to the flag and the scale vector behind it.
  dmatrix S(1, n, 1, n);
  dvector sscale(1, n);
  int hbf = 0;
  read_covariance_file(in, name, S, hbf, sscale);
  return sscale;
}

// Leaves in S the inverse of the stored matrix, after its diagonal has been reduced by the
// exponents read below.
void read_hessian_matrix_and_scale(int nvar, const dmatrix& S, const dvector&) {
  const std::string name(static_cast<const char*>(result_file_name(".hes")));
  uistream in;
  open_for_reading(in, name);
  read_counted_matrix(in, nvar, out(S), "Incorrect number of independent variables in file quillet.hes",
                      "error reading covariance matrix from model.cov");
  // Zero means no change, so parameters the exponent file doesn't reach keep their diagonal. An
  // exponent of 2 divides the diagonal element by 100.
  dvector exponent(1, nvar);
  exponent.initialize();
  {
    cifstream exponents(program_file(".bvs").c_str(), 0, '#');
    for (int i = 1; i <= nvar && exponents; ++i) {
      double e = 0.0;
      if (exponents >> e) exponent(i) = e;
    }
  }
  std::cout << "Smallest eigenvalue = " << min(eigenvalues(S)) << std::endl;
  for (int i = 1; i <= nvar; ++i) {
    if (exponent(i) > 0) out(S)(i, i) /= std::pow(10.0, exponent(i));
  }
  // Shrinking the diagonal alone can make the matrix indefinite, hence the second look: with rows
  // (4, 2) and (2, 4) the eigenvalues are 2 and 6, but an exponent of 1 on the first turns 4 into
  // 0.4 and the determinant into -2.4.
  const double smallest = min(eigenvalues(S));
  if (smallest < 0) {
    std::cout << "Smallest eigenvalue = " << smallest << std::endl;
    std::exit(1);
  }
  out(S) = inv(S);
}

// Builds a covariance with its strongest correlations weakened and its variances kept. A nonzero
// flag takes the .bgs matrix as the covariance itself; zero inverts the .hes matrix first.
void read_hessian_matrix_and_scale1(int nvar, const dmatrix& S, double power, int flag) {
  const std::string name = flag ? program_file(".bgs") : std::string(static_cast<const char*>(result_file_name(".hes")));
  dmatrix& s = out(S);
  {
    uistream in;
    open_for_reading(in, name);
    read_counted_matrix(in, nvar, s, "Incorrect number of independent variables in file quillet.hes",
                        "error reading covariance matrix from model.cov");
  }
  // Keeps the matrix as read, because s is overwritten and the last report multiplies the result
  // by it.
  dmatrix H(1, nvar, 1, nvar);
  H = s;
  if (flag == 0) s = inv(s);
  dvector sd(1, nvar);
  for (int i = 1; i <= nvar; ++i) sd(i) = std::sqrt(s(i, i));
  dmatrix R(1, nvar, 1, nvar);
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) R(i, j) = s(i, j) / (sd(i) * sd(j));
  }
  const dmatrix C = choleski_decomp(R);

  result_file<std::ofstream> report("corrtest");
  report << "corr matrix" << '\n' << R << '\n';
  report << "choleski decomp of corr matrix" << '\n' << C << '\n';
  dmatrix F(1, nvar, 1, nvar);
  F = C;
  divide_rows_by_norm(F);
  report << "tmp" << '\n' << F << '\n';
  // Each row is now relative to its diagonal element, so an entry beyond 1 in size marks a
  // parameter tied more to an earlier one than to its own independent part.
  for (int i = 1; i <= nvar; ++i) F(i) /= F(i, i);
  // Written as a negated range test so that a NaN also falls back to 0.5.
  if (!(power > 0.0 && power < 1.0)) power = 0.5;
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      double& t = F(i, j);
      // Only entries beyond 1 in size shrink. With power 0.5, a correlation of 0.8 gives the row
      // (0.8, 0.6), ratio 1.333, root 1.155, and after normalising a correlation of about 0.756;
      // one of 0.6 has ratio 0.75 and stays.
      if (t >= 1.0) {
        t = std::pow(t, power);
      } else if (t < -1.0) {
        t = -std::pow(-t, power);
      }
    }
  }
  divide_rows_by_norm(F);
  const dmatrix U = F * trans(F);
  report << "T-S" << '\n' << dmatrix(U - R) << '\n';
  s = U;
  report << "modified corr matrix" << '\n' << s << '\n';
  // Back to covariances: U has ones on its diagonal, so each variance returns to sd(i) squared.
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) s(i, j) *= sd(i) * sd(j);
  }
  report << "modified S" << '\n' << s << '\n';
  report << "S* modified S" << '\n' << dmatrix(s * H) << '\n';
  report.commit();
}

// The rows are read without a leading count, so nvar must match the run that wrote the file; only
// a file that is too short is noticed.
void read_empirical_covariance_matrix(int nvar, const dmatrix& S, const adstring&) {
  const std::string name = program_file(".ecm");
  uistream in(name.c_str());
  if (!in) end_reading("Error opening file " + name);
  dmatrix& s = out(S);
  for (int i = 1; i <= nvar && in; ++i) in >> s(i);
  if (!in) end_reading("Error reading the empirical covariance matrix from file " + name);
}

// Turns running sums over n states into mean product minus product of means, with divisor n, not n
// - 1. States 1 and 3 give sums 4 and 10, so 10/2 - 2 * 2 = 1. n must be positive, and both sums
// must cover the same n states.
void write_empirical_covariance_matrix(int n, const dvector& sum, const dmatrix& sumsq, adstring&) {
  const dvector mean = sum / static_cast<double>(n);
  dmatrix C(sumsq.rowmin(), sumsq.rowmax(), sumsq.colmin(), sumsq.colmax());
  for (int i = C.rowmin(); i <= C.rowmax(); ++i) {
    for (int j = C.colmin(); j <= C.colmax(); ++j) C(i, j) = sumsq(i, j) / n - mean(i) * mean(j);
  }
  std::cout << "In write empirical covariance matrix" << std::endl;
  std::cout << sort(eigenvalues(C), 60) << std::endl;
  const std::string name = program_file(".ecm");
  result_file<uostream> ecm(name);
  ecm << C;
  ecm.commit();
}
