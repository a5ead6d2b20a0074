// The progress and failure lines of the Hessian routines. Both go through the
// output hook ad_printf and say nothing when a host has set it to null.
#pragma once

// "Estimating row %d out of %d for hessian\n".
void hess_calcreport(int i, int nvar);
// "Hessian does not appear to be positive definite\n".
void hess_errorreport();
