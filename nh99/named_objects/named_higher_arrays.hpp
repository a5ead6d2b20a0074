// Named arrays of four to seven dimensions, constant and variable, and the
// named 3-dimensional integer array: the array of the AD library together
// with its name tag. Every allocate builds the array through the array's own
// allocate with the given bounds, outermost pair first, then sets the name;
// in the descriptor forms each pair after the first is read at the enclosing
// indices, so inner levels may be ragged. Assignments go through the array's
// own and keep the target's name.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d4_array.hpp"
#include "containers/d5_array.hpp"
#include "containers/d6_array.hpp"
#include "containers/d7_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/dvar7_array.hpp"
#include "containers/i3_array.hpp"
#include "containers/index_type.hpp"
#include "named_objects/model_name_tag.hpp"

// The 4-dimensional forms of the constant and the variable array. With two
// bounds only the outer level is made (every element empty); with four or
// six ints the ints are taken as single-number descriptors and the levels
// below them are left unallocated; with eight the array is rectangular.
// Plain ints and data integers both reach the two-bound form through
// ad_integer, so a pair of data integers is not ambiguous.
template <class Array>
class named_four_array : public Array, public model_name_tag {
 public:
  named_four_array() = default;
  // Unallocated, named.
  void allocate(const char* s);
  void allocate(int hsl, int hsu, int sl, int sh, const char* s);
  void allocate(int hsl, int hsu, int sl, int sh, int nrl, int nrh, const char* s);
  void allocate(int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  void allocate(const ad_integer& hsl, const ad_integer& hsu, const char* s);
  void allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl, const index_type& sh,
                const char* s);
  void allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const char* s);
  void allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch,
                const char* s);
};

class named_d4_array : public named_four_array<d4_array> {
 public:
  named_d4_array& operator=(const d4_array& x);
};

class named_dvar4_array : public named_four_array<dvar4_array> {
 public:
  named_dvar4_array& operator=(const d4_array& x);
  named_dvar4_array& operator=(const dvar4_array& x);
};

class named_d5_array : public d5_array, public model_name_tag {
 public:
  named_d5_array() = default;
  void allocate(int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch,
                const char* s);
  void allocate(const ad_integer& l5, const ad_integer& u5, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch, const char* s);
  named_d5_array& operator=(const d5_array& x);
};

class named_dvar5_array : public dvar5_array, public model_name_tag {
 public:
  named_dvar5_array() = default;
  void allocate(int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch,
                const char* s);
  void allocate(const ad_integer& l5, const ad_integer& u5, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch, const char* s);
  named_dvar5_array& operator=(const d5_array& x);
  named_dvar5_array& operator=(const dvar5_array& x);
};

class named_d6_array : public d6_array, public model_name_tag {
 public:
  named_d6_array() = default;
  void allocate(int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                int nch, const char* s);
  void allocate(const ad_integer& l6, const ad_integer& u6, const index_type& l5, const index_type& u5,
                const index_type& hsl, const index_type& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch,
                const char* s);
  named_d6_array& operator=(const d6_array& x);
};

class named_dvar6_array : public dvar6_array, public model_name_tag {
 public:
  named_dvar6_array() = default;
  void allocate(int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                int nch, const char* s);
  void allocate(const ad_integer& l6, const ad_integer& u6, const index_type& l5, const index_type& u5,
                const index_type& hsl, const index_type& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch,
                const char* s);
  named_dvar6_array& operator=(const d6_array& x);
  named_dvar6_array& operator=(const dvar6_array& x);
};

class named_d7_array : public d7_array, public model_name_tag {
 public:
  named_d7_array() = default;
  void allocate(int l7, int u7, int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl,
                int nrh, int ncl, int nch, const char* s);
  void allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6, const index_type& u6,
                const index_type& l5, const index_type& u5, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch, const char* s);
  named_d7_array& operator=(const d7_array& x);
};

class named_dvar7_array : public dvar7_array, public model_name_tag {
 public:
  named_dvar7_array() = default;
  void allocate(int l7, int u7, int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl,
                int nrh, int ncl, int nch, const char* s);
  void allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6, const index_type& u6,
                const index_type& l5, const index_type& u5, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch, const char* s);
  named_dvar7_array& operator=(const d7_array& x);
  named_dvar7_array& operator=(const dvar7_array& x);
};

class named_i3_array : public i3_array, public model_name_tag {
 public:
  named_i3_array() = default;
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s);
  // Slice k has rows nrl[k]..nrh[k], its row j columns ncl[k][j]..nch[k][j].
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                const index_type& nch, const char* s);
  named_i3_array& operator=(const i3_array& x);
};

extern template class named_four_array<d4_array>;
extern template class named_four_array<dvar4_array>;
