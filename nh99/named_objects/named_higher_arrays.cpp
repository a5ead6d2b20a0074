// Allocation and assignment of the named arrays of four to seven dimensions
// and of the named integer 3-dimensional array: each form hands its bounds to
// the array's allocate of the same shape, then sets the name.
#include "named_objects/named_higher_arrays.hpp"

// ---- four dimensions ----

template <class Array>
void named_four_array<Array>::allocate(const char* s) {
  // Array::deallocate drops whatever an earlier allocate built, so the object ends without
  // elements even when it is being reused, and only then takes the new name.
  Array::deallocate();
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(int hsl, int hsu, int sl, int sh, const char* s) {
  // Wrapping each int in ad_integer or index_type selects Array's descriptor overload, the same
  // one that the ad_integer form further down calls. With (1, 3, 1, 5, s) the outer level runs
  // over 1..3, each element has slices 1..5, and those slices stay unallocated.
  Array::allocate(ad_integer(hsl), ad_integer(hsu), index_type(sl), index_type(sh));
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(int hsl, int hsu, int sl, int sh, int nrl, int nrh, const char* s) {
  // The ints travel as descriptors here too. The last pair given is the row range, so the matrices
  // have rows but no columns yet: (1, 2, 1, 3, 1, 4, s) makes 2 * 3 * 4 = 24 rows, none of them
  // with elements.
  Array::allocate(ad_integer(hsl), ad_integer(hsu), index_type(sl), index_type(sh), index_type(nrl),
                  index_type(nrh));
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch,
                                       const char* s) {
  // The ints are passed unwrapped, which picks Array's all-int overload. (1, 2, 1, 3, 1, 4, 1, 5,
  // s) gives 2 * 3 * 4 * 5 = 120 elements.
  Array::allocate(hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  // Naming comes after the array call, so if that call does not return normally the earlier name
  // is still in place.
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(const ad_integer& hsl, const ad_integer& hsu, const char* s) {
  // No all-int form takes just two bounds, so allocate(1, 3, s) arrives here with both ints
  // converted to ad_integer.
  Array::allocate(hsl, hsu);
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl,
                                       const index_type& sh, const char* s) {
  // Four plain ints match the int form exactly and so never reach this one; it serves calls whose
  // slice bounds vary with the outer index.
  Array::allocate(hsl, hsu, sl, sh);
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl,
                                       const index_type& sh, const index_type& nrl, const index_type& nrh,
                                       const char* s) {
  Array::allocate(hsl, hsu, sl, sh, nrl, nrh);
  model_name_tag::allocate(s);
}

template <class Array>
void named_four_array<Array>::allocate(const ad_integer& hsl, const ad_integer& hsu, const index_type& sl,
                                       const index_type& sh, const index_type& nrl, const index_type& nrh,
                                       const index_type& ncl, const index_type& nch, const char* s) {
  // The column range may depend on outer index, slice and row at once. With outer indices 1..2,
  // one slice and one row in each, lower column 1 and upper column 3 at outer index 1 but 5 at
  // outer index 2, the array has 3 + 5 = 8 elements.
  Array::allocate(hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

// The member bodies above are visible only in this file, so these two lines generate the code that
// every other file links to. Using the template with another Array type needs a matching line
// here, and an extern declaration in the header, or its allocate calls fail to link.
template class named_four_array<d4_array>;
template class named_four_array<dvar4_array>;

named_d4_array& named_d4_array::operator=(const d4_array& x) {
  // The qualified call matters: writing *this = x here would select this same operator again and
  // recurse without end.
  d4_array::operator=(x);
  return *this;
}

named_dvar4_array& named_dvar4_array::operator=(const d4_array& x) {
  // An operator= declared in a class hides those of its bases, so each kind of right-hand side
  // needs its own forwarder. This one takes constant values into the variable array.
  dvar4_array::operator=(x);
  return *this;
}

named_dvar4_array& named_dvar4_array::operator=(const dvar4_array& x) {
  // When x is itself a named_dvar4_array, the implicit copy assignment is chosen instead of this
  // operator; it keeps the name as well, because model_name_tag's assignment copies nothing.
  dvar4_array::operator=(x);
  return *this;
}

// ---- five dimensions ----

void named_d5_array::allocate(int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                              int nch, const char* s) {
  // All ten bounds are ints, so two pairs exchanged by mistake would still compile and build a
  // differently shaped array. The order must match d5_array::allocate exactly.
  d5_array::allocate(l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d5_array::allocate(const ad_integer& l5, const ad_integer& u5, const index_type& hsl,
                              const index_type& hsu, const index_type& sl, const index_type& sh,
                              const index_type& nrl, const index_type& nrh, const index_type& ncl,
                              const index_type& nch, const char* s) {
  // The first pair is ad_integer rather than index_type because the outermost level has no
  // enclosing index at which a descriptor could be read.
  d5_array::allocate(l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_d5_array& named_d5_array::operator=(const d5_array& x) {
  d5_array::operator=(x);
  return *this;
}

void named_dvar5_array::allocate(int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                                 int nch, const char* s) {
  // The two allocate forms of this class hide those of dvar5_array. A call with fewer bounds
  // therefore has to name dvar5_array:: explicitly, and it then leaves the name unset.
  dvar5_array::allocate(l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar5_array::allocate(const ad_integer& l5, const ad_integer& u5, const index_type& hsl,
                                 const index_type& hsu, const index_type& sl, const index_type& sh,
                                 const index_type& nrl, const index_type& nrh, const index_type& ncl,
                                 const index_type& nch, const char* s) {
  dvar5_array::allocate(l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_dvar5_array& named_dvar5_array::operator=(const d5_array& x) {
  // Constant right-hand side; a dvar5_array on the right goes to the next operator, so the static
  // type of x decides which of the array's assignments runs.
  dvar5_array::operator=(x);
  return *this;
}

named_dvar5_array& named_dvar5_array::operator=(const dvar5_array& x) {
  dvar5_array::operator=(x);
  return *this;
}

// ---- six dimensions ----

void named_d6_array::allocate(int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl,
                              int nrh, int ncl, int nch, const char* s) {
  // The element count is the product of six range lengths: bounds 1..2 at every level give 2 * 2 *
  // 2 * 2 * 2 * 2 = 64 elements.
  d6_array::allocate(l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d6_array::allocate(const ad_integer& l6, const ad_integer& u6, const index_type& l5,
                              const index_type& u5, const index_type& hsl, const index_type& hsu,
                              const index_type& sl, const index_type& sh, const index_type& nrl,
                              const index_type& nrh, const index_type& ncl, const index_type& nch,
                              const char* s) {
  // Here l5 and u5 are index_type, not ad_integer as in the 5-dimensional classes, since they now
  // lie one level inside l6..u6 and may vary with that index.
  d6_array::allocate(l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_d6_array& named_d6_array::operator=(const d6_array& x) {
  d6_array::operator=(x);
  return *this;
}

void named_dvar6_array::allocate(int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh, int nrl,
                                 int nrh, int ncl, int nch, const char* s) {
  dvar6_array::allocate(l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar6_array::allocate(const ad_integer& l6, const ad_integer& u6, const index_type& l5,
                                 const index_type& u5, const index_type& hsl, const index_type& hsu,
                                 const index_type& sl, const index_type& sh, const index_type& nrl,
                                 const index_type& nrh, const index_type& ncl, const index_type& nch,
                                 const char* s) {
  dvar6_array::allocate(l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_dvar6_array& named_dvar6_array::operator=(const d6_array& x) {
  // Returning *this after the base assignment gives chained assignments the named type, not
  // dvar6_array.
  dvar6_array::operator=(x);
  return *this;
}

named_dvar6_array& named_dvar6_array::operator=(const dvar6_array& x) {
  dvar6_array::operator=(x);
  return *this;
}

// ---- seven dimensions ----

void named_d7_array::allocate(int l7, int u7, int l6, int u6, int l5, int u5, int hsl, int hsu, int sl, int sh,
                              int nrl, int nrh, int ncl, int nch, const char* s) {
  d7_array::allocate(l7, u7, l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d7_array::allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6,
                              const index_type& u6, const index_type& l5, const index_type& u5,
                              const index_type& hsl, const index_type& hsu, const index_type& sl,
                              const index_type& sh, const index_type& nrl, const index_type& nrh,
                              const index_type& ncl, const index_type& nch, const char* s) {
  d7_array::allocate(l7, u7, l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_d7_array& named_d7_array::operator=(const d7_array& x) {
  d7_array::operator=(x);
  return *this;
}

void named_dvar7_array::allocate(int l7, int u7, int l6, int u6, int l5, int u5, int hsl, int hsu, int sl,
                                 int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  // Size grows quickly at this depth: bounds 1..10 at all seven levels already ask for 10,000,000
  // elements.
  dvar7_array::allocate(l7, u7, l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar7_array::allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6,
                                 const index_type& u6, const index_type& l5, const index_type& u5,
                                 const index_type& hsl, const index_type& hsu, const index_type& sl,
                                 const index_type& sh, const index_type& nrl, const index_type& nrh,
                                 const index_type& ncl, const index_type& nch, const char* s) {
  // This argument list is the same as that of named_d7_array, so constant and variable arrays of
  // one shape can be allocated from the same descriptors.
  dvar7_array::allocate(l7, u7, l6, u6, l5, u5, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_dvar7_array& named_dvar7_array::operator=(const d7_array& x) {
  dvar7_array::operator=(x);
  return *this;
}

named_dvar7_array& named_dvar7_array::operator=(const dvar7_array& x) {
  dvar7_array::operator=(x);
  return *this;
}

// ---- integer 3-dimensional ----

void named_i3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  i3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_i3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh,
                              const index_type& ncl, const index_type& nch, const char* s) {
  // The slice bounds stay plain ints, and only the inner pairs are descriptors. For slices 1..2,
  // nrl 1, nrh 2 then 3, and columns 1..4, slice 1 holds 2 * 4 = 8 integers and slice 2 holds 3 *
  // 4 = 12, so 20 in all.
  i3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_i3_array& named_i3_array::operator=(const i3_array& x) {
  i3_array::operator=(x);
  return *this;
}
