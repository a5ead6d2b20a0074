// Allocation and assignment of the named objects: each form hands its bounds
// to the container's allocate of the same shape, then sets the name.
#include "named_objects/named_objects.hpp"

// A non-const global has external linkage, so a file that refers to it makes the linker bring in
// this object file, even out of a static library. Nothing here reads its value, and renaming it
// would break such a reference.
int to_make_sure_quillet_cpp_gets_linked = 0;

// ---- named_dvariable ----

void named_dvariable::allocate(const char* s) { model_name_tag::allocate(s); }

named_dvariable& named_dvariable::operator=(const prevariable& x) {
  // Only the dvariable part is assigned. The explicit qualification keeps the call from resolving
  // to this operator again, which would never end.
  dvariable::operator=(x);
  return *this;
}

named_dvariable& named_dvariable::operator=(double x) {
  dvariable::operator=(x);
  return *this;
}

// ---- named_dvar_vector ----

void named_dvar_vector::allocate(const char* s) {
  // Without bounds the shape is left to the container's own argument-free allocate; this form adds
  // nothing but the name.
  dvar_vector::allocate();
  model_name_tag::allocate(s);
}

void named_dvar_vector::allocate(int lb, int ub, const char* s) {
  // Both bounds are inclusive, so (0, 10, s) makes 11 elements and (1, 10, s) makes 10.
  dvar_vector::allocate(lb, ub);
  model_name_tag::allocate(s);
}

named_dvar_vector& named_dvar_vector::operator=(double x) {
  // One number for the whole vector: the vector's scalar assignment gives every element the value
  // x.
  dvar_vector::operator=(x);
  return *this;
}

named_dvar_vector& named_dvar_vector::operator=(const dvector& x) {
  dvar_vector::operator=(x);
  return *this;
}

named_dvar_vector& named_dvar_vector::operator=(const prevariable& x) {
  // A single variable on the right, in contrast to the vector overloads around it, which assign
  // element by element.
  dvar_vector::operator=(x);
  return *this;
}

named_dvar_vector& named_dvar_vector::operator=(const dvar_vector& x) {
  dvar_vector::operator=(x);
  return *this;
}

// ---- named_dvar_matrix ----

void named_dvar_matrix::allocate(const char* s) {
  dvar_matrix::allocate();
  model_name_tag::allocate(s);
}

void named_dvar_matrix::allocate(int nrl, int nrh, const char* s) {
  // Only the row range is fixed here. The rows have no columns yet and must be given their own
  // before an element is used.
  dvar_matrix::allocate(nrl, nrh);
  model_name_tag::allocate(s);
}

void named_dvar_matrix::allocate(int nrl, int nrh, int ncl, int nch, const char* s) {
  dvar_matrix::allocate(nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar_matrix::allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s) {
  // The row bounds are wrapped so that the call matches the container's descriptor overload
  // without relying on conversions. With rows 1..3, ncl 1 and nch 2, 3, 4 by row, the matrix has 2
  // + 3 + 4 = 9 elements.
  dvar_matrix::allocate(ad_integer(nrl), ad_integer(nrh), ncl, nch);
  model_name_tag::allocate(s);
}

named_dvar_matrix& named_dvar_matrix::operator=(double x) {
  dvar_matrix::operator=(x);
  return *this;
}

named_dvar_matrix& named_dvar_matrix::operator=(const dmatrix& x) {
  // Constant matrix into variable matrix; each right-hand type has its own forwarder because the
  // operators declared in this class hide those of dvar_matrix.
  dvar_matrix::operator=(x);
  return *this;
}

named_dvar_matrix& named_dvar_matrix::operator=(const dvar_matrix& x) {
  dvar_matrix::operator=(x);
  return *this;
}

named_dvar_matrix& named_dvar_matrix::operator=(const prevariable& x) {
  dvar_matrix::operator=(x);
  return *this;
}

// ---- named_dvar3_array ----

void named_dvar3_array::allocate(const char* s) {
  dvar3_array::allocate();
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, const char* s) {
  // Just the slices are made; their rows and columns are still to be allocated.
  dvar3_array::allocate(sl, sh);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, int nrl, int nrh, const char* s) {
  dvar3_array::allocate(sl, sh, nrl, nrh);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  // The same row and column ranges apply to every slice: (1, 2, 1, 3, 1, 4, s) gives 2 * 3 * 4 =
  // 24 elements.
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  // From here on, the position of the ivector arguments selects the container's overload. The int
  // and ivector mix must stay exactly as declared, because changing one type sends the call to a
  // different form.
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch,
                                 const char* s) {
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch,
                                 const char* s) {
  // Rows vary by slice while the column range is shared. For slices 1..2 with rows 1..2 and 1..5
  // and columns 1..3, there are 2 + 5 = 7 rows and 21 elements.
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s) {
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s) {
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const char* s) {
  // Descriptors for the rows but no column pair, so slices may differ in their number of rows
  // while the rows themselves stay without elements.
  dvar3_array::allocate(sl, sh, nrl, nrh);
  model_name_tag::allocate(s);
}

void named_dvar3_array::allocate(const ad_integer& sl, const ad_integer& sh, const index_type& nrl,
                                 const index_type& nrh, const index_type& ncl, const index_type& nch,
                                 const char* s) {
  // The most general form: the rows are read at the slice index and the columns at slice and row.
  // The slice bounds already come as ad_integer, so nothing needs wrapping.
  dvar3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_dvar3_array& named_dvar3_array::operator=(const d3_array& x) {
  // Values come from a constant array, whereas the next operator takes them from a variable one;
  // in both, the tag is left out of the assignment.
  dvar3_array::operator=(x);
  return *this;
}

named_dvar3_array& named_dvar3_array::operator=(const dvar3_array& x) {
  dvar3_array::operator=(x);
  return *this;
}

// ---- named_dvector, named_ivector ----

void named_dvector::allocate(const char* s) {
  dvector::allocate();
  model_name_tag::allocate(s);
}

void named_dvector::allocate(int lb, int ub, const char* s) {
  // This shapes the vector and reads no data. data_vector declares an allocate with the same
  // arguments, which hides this one, so a call on a data_vector takes the version that fills the
  // elements from the data file.
  dvector::allocate(lb, ub);
  model_name_tag::allocate(s);
}

named_dvector& named_dvector::operator=(double x) {
  dvector::operator=(x);
  return *this;
}

named_dvector& named_dvector::operator=(const dvector& x) {
  dvector::operator=(x);
  return *this;
}

void named_ivector::allocate(int lb, int ub, const char* s) {
  // As with named_dvector, data_ivector hides this form behind its own reading allocate of the
  // same signature.
  ivector::allocate(lb, ub);
  model_name_tag::allocate(s);
}

// ---- named_dmatrix, named_imatrix ----

void named_dmatrix::allocate(const char* s) {
  dmatrix::allocate();
  model_name_tag::allocate(s);
}

void named_dmatrix::allocate(int nrl, int nrh, const char* s) {
  dmatrix::allocate(nrl, nrh);
  model_name_tag::allocate(s);
}

void named_dmatrix::allocate(int nrl, int nrh, int ncl, int nch, const char* s) {
  // Rectangular: rows 1..3 with columns 0..4 give 3 * 5 = 15 elements.
  dmatrix::allocate(nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dmatrix::allocate(int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  // The first column varies by row and the last is shared. Rows 1..3 with ncl 1, 2, 3 and nch 4
  // hold 4, 3 and 2 elements, 9 in total.
  dmatrix::allocate(nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dmatrix::allocate(int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  dmatrix::allocate(nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_dmatrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch, const char* s) {
  // Both column bounds vary by row, so ncl and nch each need an entry for every row from nrl to
  // nrh.
  dmatrix::allocate(nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_dmatrix& named_dmatrix::operator=(double x) {
  dmatrix::operator=(x);
  return *this;
}

named_dmatrix& named_dmatrix::operator=(const dmatrix& x) {
  // The name is not part of a matrix's value, so assigning a computed dmatrix leaves this object's
  // label as it was.
  dmatrix::operator=(x);
  return *this;
}

void named_imatrix::allocate(int nrl, int nrh, int ncl, int nch, const char* s) {
  imatrix::allocate(nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_imatrix::allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* s) {
  // Both row bounds become ad_integer to fit the descriptor overload, as in named_dvar_matrix; a
  // single-number descriptor for ncl or nch gives all rows the same bound.
  imatrix::allocate(ad_integer(nrl), ad_integer(nrh), ncl, nch);
  model_name_tag::allocate(s);
}

// ---- named_d3_array ----

void named_d3_array::allocate(const char* s) {
  d3_array::allocate();
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, const char* s) {
  d3_array::allocate(sl, sh);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, int nrl, int nrh, const char* s) {
  // Slices and rows exist after this call, but the rows have no columns until they are allocated
  // separately.
  d3_array::allocate(sl, sh, nrl, nrh);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch, const char* s) {
  // data_3array declares allocate forms of its own, which hide all of those in this class, so a
  // call on such an object reaches these only when qualified with named_d3_array::.
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch,
                              const char* s) {
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch, const char* s) {
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch, const char* s) {
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch,
                              const char* s) {
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch, const char* s) {
  // Each slice starts at row nrl and ends at its own nrh entry. With nrl 1, nrh 2 then 4, and
  // columns 1..5, the slices hold 10 and 20 elements.
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch, const char* s) {
  d3_array::allocate(sl, sh, nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const char* s) {
  d3_array::allocate(sl, sh, nrl, nrh);
  model_name_tag::allocate(s);
}

void named_d3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh,
                              const index_type& ncl, const index_type& nch, const char* s) {
  // The int slice bounds are wrapped here, while named_dvar3_array takes them as ad_integer
  // already. For slices 1..2, rows from 1 to 1 and then 2, and columns 0..3, there are 1 + 2 = 3
  // rows of 4, so 12 elements.
  d3_array::allocate(ad_integer(sl), ad_integer(sh), nrl, nrh, ncl, nch);
  model_name_tag::allocate(s);
}

named_d3_array& named_d3_array::operator=(const d3_array& x) {
  // A named_d3_array on the right uses the implicit copy assignment instead, which also keeps the
  // target's name through model_name_tag's own operator.
  d3_array::operator=(x);
  return *this;
}
