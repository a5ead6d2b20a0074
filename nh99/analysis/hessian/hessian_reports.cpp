// The Hessian routines' lines on standard output, through the output hook.
#include "analysis/hessian/hessian_reports.hpp"

#include "engine/exit_hooks.hpp"

void hess_calcreport(int i, int nvar) {
  if (ad_printf) ad_printf("Estimating row %d out of %d for hessian\n", i, nvar);
}

void hess_errorreport() {
  if (ad_printf) ad_printf("Hessian does not appear to be positive definite\n");
}
