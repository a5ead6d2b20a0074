// Elementwise product and quotient of vectors, at least one of them variable.
// Each is recorded as a whole: values computed on doubles, what the routine
// needs saved between two identifier markers, one gradient-stack entry. The
// routine takes the result's adjoints (zeroing them) and adds into the operands.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"

dvar_vector elem_prod(const dvar_vector& x, const dvar_vector& y);
dvar_vector elem_prod(const dvector& c, const dvar_vector& v);
dvar_vector elem_prod(const dvar_vector& v, const dvector& c);
dvar_vector elem_div(const dvar_vector& x, const dvar_vector& y);
dvar_vector elem_div(const dvector& c, const dvar_vector& v);
dvar_vector elem_div(const dvar_vector& v, const dvector& c);

void dvdv_elem_prod();
void cvdv_elem_prod();
void dvcv_elem_prod();
void dvdv_elem_div();
void cvdv_elem_div();
void dvcv_elem_div();
