// Marking of dependent variables while a model records: dep << v assigns v to
// dep (recorded) and registers dep, so the Jacobian computation can later
// replay the recording from that very entry. Vectors and matrices mark each
// element in increasing index order, one registration per element.
#pragma once

class dvar_vector;
class prevariable;

prevariable& operator<<(const prevariable& dep, const prevariable& v);
// a and b must have the same bounds (else status 21).
dvar_vector& operator<<(const dvar_vector& a, const dvar_vector& b);
