// The evaluation bridge for a constrained nonlinear optimiser outside this
// system that calls the model back for its function values. When the
// optimiser is set up for outside evaluation it calls eval_extern__ (every
// argument by address); eval_extern__ reads the optimiser's shared records
// for the sizes of the problem, calls the host's six evaluation callbacks and
// stores what they return in the optimiser's arrays.
//
// The host that joins a model to such an optimiser provides, with C linkage:
//   - the six globals below, each holding the address of one of the
//     optimiser's records (and nx), valid whenever eval_extern__ runs;
//   - the six callbacks, which evaluate the model at the current point (the
//     callbacks find it through X, the evaluation record).
// None of them is defined in this library, and nothing here calls
// eval_extern__: a program that does not use the bridge links none of it.
//
// Functions are numbered k = 0 (the objective), 1..nh (the equality
// constraints), nh + 1..nh + ng (the inequality constraints). Function k's
// value is F[k] and its gradient G[k nx + 0 .. k nx + n - 1].
#pragma once

#include <memory>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

extern "C" {

// The sizes of the problem.
struct outside_problem_sizes {
  int n;             // variables
  int nh;            // equality constraints
  int ng;            // inequality constraints
  int nconstraints;  // constraints that mode 0 evaluates one by one (nh + ng)
};

// How the optimiser treats each function: marker[3 k] is 1 for a function
// whose value alone it wants, since it takes that function's gradient by
// differences of its own (evaluated one by one in mode 0).
struct outside_function_markers {
  const int* marker;
};

// The evaluation record, handed to every callback as X.
struct outside_evaluation_record {
  const double* x;  // the current point, x[0..n-1]
  double* F;        // function values, F[0..nh+ng]
  double* G;        // gradients, (1 + nh + ng) rows of nx
};

// Options of the optimiser's problem.
struct outside_gradient_options {
  int analytic_constraint_gradients;  // non-zero: constraint gradients come from the Jacobian
};

// What eval_extern__ reports back.
struct outside_evaluation_status {
  int values_stored;  // set to 1 when modes 1 and 2 have stored the values
};

extern outside_problem_sizes* gggg05_1;
extern outside_function_markers* gggg00_1;
extern outside_evaluation_record* gggg18_1;
extern outside_gradient_options* gggg01_1;
extern outside_evaluation_status* gggg19_1;
extern int nx;  // leading dimension of G and the length of the objective's gradient work array

// The host's callbacks.
// The objective's value into *f0.
void ef_(outside_evaluation_record* X, double* f0);
// The objective's value into *f0 and its gradient into work[0..n-1].
void ef_and_gradf(outside_evaluation_record* X, double* f0, double* work);
// All equality constraint values into h(1..nh) and inequality values into g(1..ng).
void ehg(outside_evaluation_record* X, dvector& h, dvector& g);
// The same values and the Jacobian J (rows 1..nh+ng, columns 1..n): row k of
// equality k, row nh + k of inequality k.
void ehg_and_jacobian_hg(outside_evaluation_record* X, dvector& h, dvector& g, dmatrix& J);
// Equality constraint *i into *fi.
void eh_(int* i, outside_evaluation_record* X, double* fi);
// Inequality constraint *i into *fi.
void eg_(int* i, outside_evaluation_record* X, double* fi);

// The routine the optimiser calls. *mode 0: the constraints marked 1, one by
// one through eh_ and eg_; otherwise the objective (with its gradient through
// ef_and_gradf in mode 2 unless marked 1) and every constraint value (mode 2
// also the gradients of the unmarked constraints, when analytic gradients are
// chosen), and values_stored = 1. Returns 0.
int eval_extern__(int* mode);

}  // extern "C"

// A double array of its own, handed on as a double*.
class doublestar {
 public:
  explicit doublestar(int n) : values(new double[n > 0 ? n : 1]()) {}
  operator double*() { return values.get(); }

 private:
  std::unique_ptr<double[]> values;
};
