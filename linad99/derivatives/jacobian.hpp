// Jacobians of the dependent variables a model marked with << while it
// recorded. The recording is replayed once per dependent variable, each time
// from the entry that marked it down to the bottom of the stacks, and each
// replay gives one row: the derivatives of that variable with respect to the
// first nvar independent variables. The free forms call the engine's members.
#pragma once

#include <iosfwd>

#include "engine/gradient_structure.hpp"

class dmatrix;
class uostream;

// Row k of jac (rows from 1, columns from 1 to at least nvar) receives the
// gradient of dependent variable k.
void jacobcalc(int nvar, const dmatrix& jac);
// One line per dependent variable: each derivative preceded by a blank,
// precision 10.
void jacobcalc(int nvar, const std::ofstream& ofs);
// nvar raw doubles per dependent variable, nothing else.
void jacobcalc(int nvar, const uostream& uos);
