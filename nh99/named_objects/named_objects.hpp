// Named objects: an array or scalar of the AD library together with its name
// tag. The model's parameter and procedure sections use the named variables;
// the data objects and the parameter objects are built on these classes.
// Every allocate first allocates the container with the given bounds (a name
// alone leaves it empty), then sets the name; every assignment goes through
// the container's own and keeps the target's name.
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
#include "containers/imatrix.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"
#include "named_objects/model_name_tag.hpp"
// The named arrays of four to seven dimensions, the named integer
// 3-dimensional array and the named strings, in headers of their own.
#include "named_objects/named_higher_arrays.hpp"
#include "named_objects/named_strings.hpp"
#include "strings/adstring.hpp"
#include "variables/prevariable.hpp"

// Always 0. A program that names it links this module, where the named
// objects every model is written with are defined.
extern int to_make_sure_quillet_cpp_gets_linked;

// ---- Named variables ----

class named_dvariable : public dvariable, public model_name_tag {
 public:
  named_dvariable() = default;
  // Sets the name only: the variable's slot exists from construction.
  void allocate(const char* s);
  named_dvariable& operator=(const prevariable& x);
  named_dvariable& operator=(double x);
};

class named_dvar_vector : public dvar_vector, public model_name_tag {
 public:
  named_dvar_vector() = default;
  void allocate(const char* s);
  void allocate(int lb, int ub, const char* s);
  named_dvar_vector& operator=(double x);
  named_dvar_vector& operator=(const dvector& x);
  named_dvar_vector& operator=(const prevariable& x);
  named_dvar_vector& operator=(const dvar_vector& x);
};

class named_dvar_matrix : public dvar_matrix, public model_name_tag {
 public:
  named_dvar_matrix() = default;
  void allocate(const char* s);
  void allocate(int nrl, int nrh, const char* s);
  void allocate(int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s);
  named_dvar_matrix& operator=(double x);
  named_dvar_matrix& operator=(const dmatrix& x);
  named_dvar_matrix& operator=(const dvar_matrix& x);
  // Every element becomes x (a dvariable binds here too).
  named_dvar_matrix& operator=(const prevariable& x);
};

class named_dvar3_array : public dvar3_array, public model_name_tag {
 public:
  named_dvar3_array() = default;
  void allocate(const char* s);
  void allocate(int sl, int sh, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s);
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const char* s);
  // Slice i has rows nrl[i]..nrh[i], its row j columns ncl[i][j]..nch[i][j].
  void allocate(const ad_integer& sl, const ad_integer& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch, const char* s);
  named_dvar3_array& operator=(const d3_array& x);
  named_dvar3_array& operator=(const dvar3_array& x);
};

// ---- Named constants ----

class named_dvector : public dvector, public model_name_tag {
 public:
  named_dvector() = default;
  void allocate(const char* s);
  void allocate(int lb, int ub, const char* s);
  named_dvector& operator=(double x);
  named_dvector& operator=(const dvector& x);
};

class named_ivector : public ivector, public model_name_tag {
 public:
  named_ivector() = default;
  void allocate(int lb, int ub, const char* s);
};

class named_dmatrix : public dmatrix, public model_name_tag {
 public:
  named_dmatrix() = default;
  void allocate(const char* s);
  void allocate(int nrl, int nrh, const char* s);
  void allocate(int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, const ivector& ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, int ncl, const ivector& nch, const char* s);
  void allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s);
  named_dmatrix& operator=(double x);
  named_dmatrix& operator=(const dmatrix& x);
};

class named_imatrix : public imatrix, public model_name_tag {
 public:
  named_imatrix() = default;
  void allocate(int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s);
};

class named_d3_array : public d3_array, public model_name_tag {
 public:
  named_d3_array() = default;
  void allocate(const char* s);
  void allocate(int sl, int sh, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s);
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s);
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const char* s);
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                const index_type& nch, const char* s);
  named_d3_array& operator=(const d3_array& x);
};

