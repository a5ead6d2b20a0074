// The outside optimiser's evaluation routine: the values (and in mode 2 the
// gradients) of the objective and the constraints at its current point,
// from the host's callbacks into the optimiser's arrays.
#include "outside_optimizer/outside_optimizer_bridge.hpp"

namespace {

bool value_only(int k) { return gggg00_1->marker[3 * k] == 1; }

// Mode 0: the marked constraints, one call each.
void evaluate_marked_constraints() {
  outside_evaluation_record* X = gggg18_1;
  const int nh = gggg05_1->nh;
  for (int k = 1; k <= gggg05_1->nconstraints; ++k) {
    if (!value_only(k)) continue;
    if (k <= nh) {
      eh_(&k, X, &X->F[k]);
    } else {
      int i = k - nh;
      eg_(&i, X, &X->F[k]);
    }
  }
}

void evaluate_objective(int mode) {
  outside_evaluation_record* X = gggg18_1;
  if (value_only(0) || mode != 2) {
    ef_(X, &X->F[0]);
    return;
  }
  doublestar work(nx);
  double* w = work;
  ef_and_gradf(X, &X->F[0], w);
  for (int i = 0; i < gggg05_1->n; ++i) X->G[i] = w[i];
}

void evaluate_constraints(int mode) {
  outside_evaluation_record* X = gggg18_1;
  const int n = gggg05_1->n;
  const int nh = gggg05_1->nh;
  const int ng = gggg05_1->ng;
  dvector h(1, nh);
  dvector g(1, ng);
  if (mode != 2) {
    ehg(X, h, g);
  } else {
    dmatrix J(1, nh + ng, 1, n);
    ehg_and_jacobian_hg(X, h, g, J);
    if (gggg01_1->analytic_constraint_gradients) {
      for (int k = 1; k <= nh + ng; ++k) {
        if (value_only(k)) continue;
        for (int i = 1; i <= n; ++i) X->G[k * nx + i - 1] = J(k, i);
      }
    }
  }
  for (int k = 1; k <= nh; ++k) X->F[k] = h(k);
  for (int k = 1; k <= ng; ++k) X->F[nh + k] = g(k);
}

}  // namespace

int eval_extern__(int* mode) {
  if (*mode == 0) {
    evaluate_marked_constraints();
    return 0;
  }
  evaluate_objective(*mode);
  evaluate_constraints(*mode);
  gggg19_1->values_stored = 1;
  return 0;
}
