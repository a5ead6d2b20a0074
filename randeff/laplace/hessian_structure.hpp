// The calling-set report and the set tests of the Hessian structure detection.
#pragma once

class ivector;
class laplace_approximation_calculator;

// Writes "callset.rpt" from the calculator's calling set.
void report_calling_set(laplace_approximation_calculator* calculator);
// 1 when the two vectors, each in non-decreasing order, share an element.
int common(ivector& a, ivector& b);
// Walks v while it does not decrease; nothing else.
void check_order(ivector& v);
