// Marking of dependent variables while a model records: dep << v assigns v to
// dep (recorded) and registers dep, so the Jacobian computation can later
// replay the recording from that very entry. Vectors and matrices mark each
// element in increasing index order, one registration per element.
#pragma once

class dvar_matrix;
class dvar_vector;
class prevariable;

prevariable& operator<<(const prevariable& dep, const prevariable& v);
// a and b must have the same bounds (else status 21).
dvar_vector& operator<<(const dvar_vector& a, const dvar_vector& b);
// a and b must have the same rows (else status 21); row by row, the vector form.
dvar_matrix& operator<<(const dvar_matrix& a, const dvar_matrix& b);
