// The constant higher-array operations as loops over slices: each builds a
// result shaped like its (first) operand and assigns to slice i the operation
// one dimension lower on slice i, so the same two templates serve d3_array to
// d7_array and each dimension only names the lower operation it calls.
#include "arith/higher_array_arithmetic.hpp"

#include <cmath>

#include "arith/dmatrix_arithmetic.hpp"
#include "arith/dmatrix_functions.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_reductions.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/return_arrays.hpp"

namespace {

// A new array shaped like a (every slice, row and column range copied) with
// slice i = f(slice i of a). The slice assignment copies the values into the
// allocated slice; its bounds test passes since the shapes are equal. The
// upper bound is read from the result on every pass.
template <class Array, class F>
Array map_slices(const Array& a, F f) {
  Array result;
  result.allocate(a);
  for (int i = result.indexmin(); i <= result.indexmax(); ++i) result.elem(i) = f(a.elem(i));
  return result;
}

// The same for two operands, slice i = f(slice i of a, slice i of b). The
// lower operation tests the slices' shapes; b's slices are read without a
// test, so b must have every slice index of a, else mismatch and status 21.
template <class Array, class F>
Array combine_slices(const Array& a, const Array& b, const char* mismatch, F f) {
  Array result;
  const bool has_slices = a.indexmax() >= a.indexmin();
  if (has_slices && (!b || b.indexmin() > a.indexmin() || b.indexmax() < a.indexmax())) {
    ad_fatal(mismatch, 21);
    return result;
  }
  result.allocate(a);
  for (int i = result.indexmin(); i <= result.indexmax(); ++i) result.elem(i) = f(a.elem(i), b.elem(i));
  return result;
}

// Each slice divided in place by the next lower dimension's operator/=.
template <class Array>
void divide_slices(Array& a, double d) {
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) a.elem(i) /= d;
}

}  // namespace

d3_array sin(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return sin(s); });
}

d3_array cos(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return cos(s); });
}

d3_array tan(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return tan(s); });
}

d3_array exp(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return exp(s); });
}

d3_array log(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return log(s); });
}

d3_array sqrt(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return sqrt(s); });
}

d3_array sqr(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return sqrt(s); });
}

d3_array square(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return square(s); });
}

d3_array pow(const d3_array& a, int e) {
  return map_slices(a, [e](const dmatrix& s) { return pow(s, e); });
}

d3_array mfexp(const d3_array& a) {
  return map_slices(a, [](const dmatrix& s) { return mfexp(s); });
}

d3_array mfexp(const d3_array& a, double c) {
  return map_slices(a, [c](const dmatrix& s) { return mfexp(s, c); });
}

d3_array operator*(double d, const d3_array& a) {
  return map_slices(a, [d](const dmatrix& s) { return d * s; });
}

d3_array operator*(const d3_array& a, double d) {
  return map_slices(a, [d](const dmatrix& s) { return s * d; });
}

d3_array operator+(double d, const d3_array& a) {
  return map_slices(a, [d](const dmatrix& s) { return d + s; });
}

d3_array operator+(const d3_array& a, double d) {
  return map_slices(a, [d](const dmatrix& s) { return s + d; });
}

d3_array operator-(double d, const d3_array& a) {
  return map_slices(a, [d](const dmatrix& s) { return d - s; });
}

d3_array operator-(const d3_array& a, double d) {
  return map_slices(a, [d](const dmatrix& s) { return s - d; });
}

d3_array operator/(const d3_array& a, double d) {
  return map_slices(a, [d](const dmatrix& s) { return s / d; });
}

d3_array operator/(double d, const d3_array& a) {
  return map_slices(a, [d](const dmatrix& s) { return d / s; });
}

d3_array operator+(const d3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in d3_array operator + (const d3_array&, const d3_array&)\n",
      [](const dmatrix& x, const dmatrix& y) { return x + y; });
}

d3_array operator-(const d3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in d3_array operator - (const d3_array&, const d3_array&)\n",
      [](const dmatrix& x, const dmatrix& y) { return x - y; });
}

d3_array elem_prod(const d3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in d3_array elem_prod(const d3_array&, const d3_array&)\n",
      [](const dmatrix& x, const dmatrix& y) { return elem_prod(x, y); });
}

d3_array elem_div(const d3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in d3_array elem_div(const d3_array&, const d3_array&)\n",
      [](const dmatrix& x, const dmatrix& y) { return elem_div(x, y); });
}

// The rows start unallocated and each becomes another holder of its product,
// so no value is copied.
dmatrix operator*(const d3_array& a, const dvector& v) {
  dmatrix result(a.slicemin(), a.slicemax());
  for (int i = a.slicemin(); i <= a.slicemax(); ++i) result.elem(i).shallow_copy(a.elem(i) * v);
  return result;
}

d4_array sqrt(const d4_array& a) {
  return map_slices(a, [](const d3_array& s) { return sqrt(s); });
}

d4_array exp(const d4_array& a) {
  return map_slices(a, [](const d3_array& s) { return exp(s); });
}

d4_array log(const d4_array& a) {
  return map_slices(a, [](const d3_array& s) { return log(s); });
}

d4_array mfexp(const d4_array& a) {
  return map_slices(a, [](const d3_array& s) { return mfexp(s); });
}

d4_array operator/(const d4_array& a, double d) {
  return map_slices(a, [d](const d3_array& s) { return s / d; });
}

d5_array operator/(const d5_array& a, double d) {
  return map_slices(a, [d](const d4_array& s) { return s / d; });
}

d6_array operator/(const d6_array& a, double d) {
  return map_slices(a, [d](const d5_array& s) { return s / d; });
}

d7_array operator/(const d7_array& a, double d) {
  return map_slices(a, [d](const d6_array& s) { return s / d; });
}

d4_array operator/(double d, const d4_array& a) {
  return map_slices(a, [d](const d3_array& s) { return d / s; });
}

void d3_array::operator/=(double d) { divide_slices(*this, d); }
void d4_array::operator/=(double d) { divide_slices(*this, d); }
void d5_array::operator/=(double d) { divide_slices(*this, d); }
void d6_array::operator/=(double d) { divide_slices(*this, d); }
void d7_array::operator/=(double d) { divide_slices(*this, d); }

double norm2(const d3_array& a) {
  double total = 0.0;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) total += norm2(a.elem(i));
  return total;
}

double norm(const d3_array& a) { return std::sqrt(norm2(a)); }

namespace {

// The sum over a's slices of their sums; 0 for an unallocated array.
template <class Array>
double sum_of_slices(const Array& a) {
  double total = 0.0;
  if (!a) return total;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) total += sum(a.elem(i));
  return total;
}

}  // namespace

double sum(const d3_array& a) { return sum_of_slices(a); }
double sum(const d4_array& a) { return sum_of_slices(a); }
double sum(const d5_array& a) { return sum_of_slices(a); }
double sum(const d6_array& a) { return sum_of_slices(a); }

// The return-value bracket keeps the convention of the library's reductions;
// it needs the ring of a live engine, so without one the sum is taken bare.
double sum(const d7_array& a) {
  const bool bracket = gradient_structure::instances > 0;
  if (bracket) RETURN_ARRAYS_INCREMENT();
  double total = 0.0;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) total += sum(a.elem(i));
  if (bracket) RETURN_ARRAYS_DECREMENT();
  return total;
}
