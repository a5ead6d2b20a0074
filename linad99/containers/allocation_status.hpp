// Whether a container holds storage, and whether a nested one is complete.
// allocated(x) reads only x's own shape pointer (null means unallocated);
// sub_unallocated(x) also visits every component down to the vectors, in
// index order, so that readers and writers of nested arrays can decide
// whether an object must be allocated before it is filled.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/dvar7_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/i3_array.hpp"
#include "containers/i4_array.hpp"
#include "containers/i5_array.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"

// 1 when x has a shape record, 0 when it is unallocated; components are not
// looked at.
inline int allocated(const dvector& x) { return x.allocated(); }
inline int allocated(const ivector& x) { return x.allocated(); }
inline int allocated(const lvector& x) { return !x ? 0 : 1; }
inline int allocated(const dvar_vector& x) { return x.shape != nullptr; }
inline int allocated(const dmatrix& x) { return x.get_shape() != nullptr; }
inline int allocated(const imatrix& x) { return x.get_shape() != nullptr; }
inline int allocated(const lmatrix& x) { return x.get_shape() != nullptr; }
inline int allocated(const dvar_matrix& x) { return x.get_shape() != nullptr; }
inline int allocated(const i3_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const i4_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const i5_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const d3_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const d4_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const d5_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const d6_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const d7_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const dvar3_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const dvar4_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const dvar5_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const dvar6_array& x) { return x.get_shape() != nullptr; }
inline int allocated(const dvar7_array& x) { return x.get_shape() != nullptr; }

// 1 when x or any component it reaches is unallocated, 0 when all are
// allocated. A vector has no components; a matrix has its rows; a higher
// array has its elements, each walked in turn down to its rows. The walk
// stops at the first unallocated object, whose bounds are never read.
inline int sub_unallocated(const dvector& x) { return allocated(x) ? 0 : 1; }
inline int sub_unallocated(const ivector& x) { return allocated(x) ? 0 : 1; }
inline int sub_unallocated(const dvar_vector& x) { return allocated(x) ? 0 : 1; }
int sub_unallocated(const dmatrix& x);
int sub_unallocated(const imatrix& x);
int sub_unallocated(const dvar_matrix& x);
int sub_unallocated(const d3_array& x);
int sub_unallocated(const i3_array& x);
int sub_unallocated(const dvar3_array& x);
int sub_unallocated(const d4_array& x);
int sub_unallocated(const i4_array& x);
int sub_unallocated(const dvar4_array& x);
int sub_unallocated(const d5_array& x);
int sub_unallocated(const dvar5_array& x);
// An lvector converts implicitly to a dvector, which would walk a copy (and
// fail on an unallocated one); there is no walk of an lvector.
int sub_unallocated(const lvector& x) = delete;
