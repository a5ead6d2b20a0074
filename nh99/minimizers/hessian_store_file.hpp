// The quasi-Newton minimiser's Hessian store on disk. A store that borrows
// an engine buffer goes to the file "fmm_tmp.<suffix>" in the working
// directory around every evaluation (dfsdmat::save and dfsdmat::restore,
// defined with this header; the suffix is the process's own, ad_random_part);
// the file holds the order as a 32-bit int, then the packed doubles. The
// binary stream forms write and read the bare packed doubles.
#pragma once

#include "containers/dfsdmat.hpp"

class uistream;
class uostream;

// The n(n+1)/2 doubles from the first element on, 8 raw bytes each, no header.
uostream& operator<<(uostream& ofs, const dfsdmat& m);
// Reads n(n+1)/2 doubles into a store that already has its order n.
uistream& operator>>(uistream& ifs, dfsdmat& m);
