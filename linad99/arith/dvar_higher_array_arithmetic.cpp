// The variable higher-array operations as loops over the outer index: each
// builds a result shaped like its array operand and assigns to element i the
// operation one dimension lower on element i, so the derivatives flow in the
// sweep from the result's rows through the row assignments into the lower
// operation's own records. The same few templates serve every dimension.
#include "arith/dvar_higher_array_arithmetic.hpp"

#include "arith/dvar_matrix_arithmetic.hpp"
#include "arith/dvar_matrix_functions.hpp"
#include "arith/dvar_matrix_reductions.hpp"
#include "arith/dvar_vector_assign.hpp"
#include "arith/dvar_vector_functions.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "containers/size_count.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"

namespace {

// The variable array type a result shaped like an operand of type A has.
template <class A>
struct variable_form {
  using type = A;
};
template <>
struct variable_form<d3_array> {
  using type = dvar3_array;
};
template <>
struct variable_form<d4_array> {
  using type = dvar4_array;
};
template <>
struct variable_form<d5_array> {
  using type = dvar5_array;
};
template <>
struct variable_form<d6_array> {
  using type = dvar6_array;
};
template <>
struct variable_form<d7_array> {
  using type = dvar7_array;
};

// Whether an operation opens a level of the return-value ring, so that the
// scalar temporaries of its element operations cannot overwrite ring slots
// the caller still holds.
enum class ring { bracket, none };

// A new variable array shaped like model (bounds only, no value) whose
// element i is element(i), copied in by the element type's recorded
// assignment; the temporary goes before the next element is made.
template <ring Ring, class Model, class Element>
typename variable_form<Model>::type build_like(const Model& model, Element element) {
  if constexpr (Ring == ring::bracket) RETURN_ARRAYS_INCREMENT();
  typename variable_form<Model>::type result;
  result.allocate(model);
  for (int i = result.indexmin(); i <= result.indexmax(); ++i) result.elem(i) = element(i);
  if constexpr (Ring == ring::bracket) RETURN_ARRAYS_DECREMENT();
  return result;
}

// Element i = f(element i of a).
template <ring Ring, class A, class F>
typename variable_form<A>::type map_slices(const A& a, F f) {
  return build_like<Ring>(a, [&](int i) { return f(a.elem(i)); });
}

// Element i = f(element i of a, element i of b), shaped like a. b is read at
// every index of a, so it must cover a's range, else mismatch and status 21
// (an array without elements needs nothing of b).
template <class A, class B, class F>
typename variable_form<A>::type combine_slices(const A& a, const B& b, const char* mismatch, F f) {
  const bool has_slices = a.indexmax() >= a.indexmin();
  if (has_slices && (!b || b.indexmin() > a.indexmin() || b.indexmax() < a.indexmax())) {
    ad_fatal(mismatch, 21);
    return typename variable_form<A>::type();
  }
  return build_like<ring::bracket>(a, [&](int i) { return f(a.elem(i), b.elem(i)); });
}

// The reduction of every element added with the recorded compound addition,
// from 0 in increasing index order, inside a level of the ring; finish is
// applied to the total before the level closes.
template <class A, class Reduce, class Finish>
dvariable add_up(const A& a, Reduce reduce, Finish finish) {
  RETURN_ARRAYS_INCREMENT();
  dvariable total = 0.0;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) total += reduce(a.elem(i));
  finish(total);
  RETURN_ARRAYS_DECREMENT();
  return total;
}

template <class A, class Reduce>
dvariable add_up(const A& a, Reduce reduce) {
  return add_up(a, reduce, [](dvariable&) {});
}

// Every element divided in place by s with the element type's division; the
// array keeps its storage.
template <class A, class Scalar>
void divide_slices(A& a, const Scalar& s) {
  RETURN_ARRAYS_INCREMENT();
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) a.elem(i) /= s;
  RETURN_ARRAYS_DECREMENT();
}

constexpr ring B = ring::bracket;
constexpr ring N = ring::none;

// The element types, as the lambdas take them.
using M = const dvar_matrix&;
using C = const dmatrix&;
using A3 = const dvar3_array&;
using A4 = const dvar4_array&;
using A5 = const dvar5_array&;
using A6 = const dvar6_array&;

}  // namespace

// ---- dvar3_array with another 3-dimensional array ------------------------------

dvar3_array operator+(const dvar3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array operator + (const dvar3_array&, const dvar3_array&)\n",
      [](M x, M y) { return x + y; });
}

dvar3_array operator-(const dvar3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array operator - (const dvar3_array&, const dvar3_array&)\n",
      [](M x, M y) { return x - y; });
}

dvar3_array elem_prod(const dvar3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array elem_prod(const dvar3_array&, const dvar3_array&)\n",
      [](M x, M y) { return elem_prod(x, y); });
}

dvar3_array elem_div(const dvar3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array elem_div(const dvar3_array&, const dvar3_array&)\n",
      [](M x, M y) { return elem_div(x, y); });
}

dvar3_array operator+(const d3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array operator + (const d3_array&, const dvar3_array&)\n",
      [](C x, M y) { return x + y; });
}

dvar3_array operator-(const d3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array operator - (const d3_array&, const dvar3_array&)\n",
      [](C x, M y) { return x - y; });
}

dvar3_array elem_prod(const d3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array elem_prod(const d3_array&, const dvar3_array&)\n",
      [](C x, M y) { return elem_prod(x, y); });
}

dvar3_array elem_div(const d3_array& a, const dvar3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array elem_div(const d3_array&, const dvar3_array&)\n",
      [](C x, M y) { return elem_div(x, y); });
}

dvar3_array operator+(const dvar3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array operator + (const dvar3_array&, const d3_array&)\n",
      [](M x, C y) { return x + y; });
}

dvar3_array operator-(const dvar3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array operator - (const dvar3_array&, const d3_array&)\n",
      [](M x, C y) { return x - y; });
}

dvar3_array elem_prod(const dvar3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array elem_prod(const dvar3_array&, const d3_array&)\n",
      [](M x, C y) { return elem_prod(x, y); });
}

dvar3_array elem_div(const dvar3_array& a, const d3_array& b) {
  return combine_slices(
      a, b, " Incompatible array bounds in dvar3_array elem_div(const dvar3_array&, const d3_array&)\n",
      [](M x, C y) { return elem_div(x, y); });
}

// ---- dvar3_array with a scalar ----------------------------------------------------

dvar3_array operator+(const dvariable& x, const dvar3_array& a) {
  return map_slices<B>(a, [&](M s) { return s + x; });
}

dvar3_array operator+(const dvar3_array& a, const dvariable& x) {
  return map_slices<B>(a, [&](M s) { return s + x; });
}

dvar3_array operator-(const dvar3_array& a, const dvariable& x) {
  return map_slices<B>(a, [&](M s) { return s - x; });
}

dvar3_array operator*(const dvariable& x, const dvar3_array& a) {
  return map_slices<B>(a, [&](M s) { return x * s; });
}

dvar3_array operator*(const dvar3_array& a, const dvariable& x) {
  return map_slices<B>(a, [&](M s) { return s * x; });
}

dvar3_array operator*(double d, const dvar3_array& a) {
  return map_slices<B>(a, [d](M s) { return d * s; });
}

dvar3_array operator+(double d, const dvar3_array& a) {
  return map_slices<B>(a, [d](M s) { return d + s; });
}

dvar3_array operator-(double d, const dvar3_array& a) {
  return map_slices<B>(a, [d](M s) { return d - s; });
}

dvar3_array operator*(const dvariable& x, const d3_array& a) {
  return map_slices<B>(a, [&](C s) { return x * s; });
}

dvar3_array operator+(const dvariable& x, const d3_array& a) {
  return map_slices<B>(a, [&](C s) { return x + s; });
}

dvar3_array operator-(const dvariable& x, const d3_array& a) {
  return map_slices<B>(a, [&](C s) { return x - s; });
}

dvar3_array operator/(const dvar3_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](M s) { return s / x; });
}

dvar3_array operator/(const dvar3_array& a, double d) {
  return map_slices<B>(a, [d](M s) { return s / d; });
}

dvar3_array operator/(const d3_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](C s) { return s / x; });
}

dvar3_array operator/(double d, const dvar3_array& a) {
  return map_slices<N>(a, [d](M s) { return d / s; });
}

dvar3_array operator/(const prevariable& x, const dvar3_array& a) {
  return map_slices<N>(a, [&](M s) { return x / s; });
}

dvar3_array operator/(const prevariable& x, const d3_array& a) {
  return map_slices<N>(a, [&](C s) { return x / dvar_matrix(s); });
}

void dvar3_array::operator/=(double d) { divide_slices(*this, d); }
void dvar3_array::operator/=(const prevariable& x) { divide_slices(*this, x); }

// ---- Elementwise functions of a dvar3_array ---------------------------------------

dvar3_array exp(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return exp(s); });
}

dvar3_array log(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return log(s); });
}

dvar3_array sin(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return sin(s); });
}

dvar3_array cos(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return cos(s); });
}

dvar3_array tan(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return tan(s); });
}

dvar3_array sqrt(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return sqrt(s); });
}

dvar3_array sqr(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return sqr(s); });
}

dvar3_array square(const dvar3_array& a) {
  return map_slices<N>(a, [](M s) { return square(s); });
}

dvar3_array cube(const dvar3_array& a) {
  return map_slices<N>(a, [](M s) { return cube(s); });
}

dvar3_array mfexp(const dvar3_array& a) {
  return map_slices<B>(a, [](M s) { return mfexp(s); });
}

// Full allocation with m's shape; the row function and the copy use none of
// the ring, so no level is opened.
dvar_matrix cube(const dvar_matrix& m) {
  dvar_matrix result;
  result.allocate(m);
  for (int i = result.rowmin(); i <= result.rowmax(); ++i) result.elem(i) = cube(m.elem(i));
  return result;
}

// ---- Reductions of a dvar3_array --------------------------------------------------

// sum over i of sum(slice i)
dvariable sum(const dvar3_array& a) {
  return add_up(a, [](M s) { return sum(s); });
}

// sum over i of norm2(slice i)
dvariable norm2(const dvar3_array& a) {
  return add_up(a, [](M s) { return norm2(s); });
}

// sqrt(sum over i of norm2(slice i)); unlike the matrix norm it keeps the
// scalar root's refusal of 0.
dvariable norm(const dvar3_array& a) {
  return add_up(a, [](M s) { return norm2(s); }, [](dvariable& total) { total = sqrt(total); });
}

d3_array value(const dvar3_array& a) {
  d3_array values;
  values.allocate(a);
  if (!values) return values;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) values.elem(i) = value(a.elem(i));
  return values;
}

// sum(a) / n, n the number of elements as a double
dvariable mean(const dvar3_array& a) {
  const double n = static_cast<double>(size_count(a));
  dvariable result;
  result = sum(a) / n;
  return result;
}

// ---- 4- to 7-dimensional arrays -------------------------------------------------------

dvariable sum(const dvar4_array& a) {
  return add_up(a, [](A3 s) { return sum(s); });
}

dvar4_array sqrt(const dvar4_array& a) {
  return map_slices<N>(a, [](A3 s) { return sqrt(s); });
}

dvar4_array exp(const dvar4_array& a) {
  return map_slices<N>(a, [](A3 s) { return exp(s); });
}

dvar4_array log(const dvar4_array& a) {
  return map_slices<N>(a, [](A3 s) { return log(s); });
}

dvar4_array mfexp(const dvar4_array& a) {
  return map_slices<N>(a, [](A3 s) { return mfexp(s); });
}

dvar4_array operator/(const dvar4_array& a, double d) {
  return map_slices<B>(a, [d](A3 s) { return s / d; });
}

dvar4_array operator/(const dvar4_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](A3 s) { return s / x; });
}

dvar4_array operator/(const d4_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](const d3_array& s) { return s / x; });
}

void dvar4_array::operator/=(const double& d) { divide_slices(*this, d); }
void dvar4_array::operator/=(const prevariable& x) { divide_slices(*this, x); }

dvariable sum(const dvar5_array& a) {
  return add_up(a, [](A4 s) { return sum(s); });
}

dvar5_array sqrt(const dvar5_array& a) {
  return map_slices<B>(a, [](A4 s) { return sqrt(s); });
}

dvar5_array exp(const dvar5_array& a) {
  return map_slices<B>(a, [](A4 s) { return exp(s); });
}

dvar5_array log(const dvar5_array& a) {
  return map_slices<B>(a, [](A4 s) { return log(s); });
}

dvar5_array mfexp(const dvar5_array& a) {
  return map_slices<B>(a, [](A4 s) { return mfexp(s); });
}

dvar5_array operator/(const dvar5_array& a, double d) {
  return map_slices<B>(a, [d](A4 s) { return s / d; });
}

dvar5_array operator/(const dvar5_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](A4 s) { return s / x; });
}

dvar5_array operator/(const d5_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](const d4_array& s) { return s / x; });
}

void dvar5_array::operator/=(const double& d) { divide_slices(*this, d); }
void dvar5_array::operator/=(const prevariable& x) { divide_slices(*this, x); }

dvariable sum(const dvar6_array& a) {
  return add_up(a, [](A5 s) { return sum(s); });
}

dvar6_array operator/(const dvar6_array& a, double d) {
  return map_slices<B>(a, [d](A5 s) { return s / d; });
}

dvar6_array operator/(const dvar6_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](A5 s) { return s / x; });
}

dvar6_array operator/(const d6_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](const d5_array& s) { return s / x; });
}

void dvar6_array::operator/=(const double& d) { divide_slices(*this, d); }
void dvar6_array::operator/=(const prevariable& x) { divide_slices(*this, x); }

dvariable sum(const dvar7_array& a) {
  return add_up(a, [](A6 s) { return sum(s); });
}

dvar7_array operator/(const dvar7_array& a, double d) {
  return map_slices<B>(a, [d](A6 s) { return s / d; });
}

dvar7_array operator/(const dvar7_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](A6 s) { return s / x; });
}

dvar7_array operator/(const d7_array& a, const prevariable& x) {
  return map_slices<B>(a, [&](const d6_array& s) { return s / x; });
}

void dvar7_array::operator/=(const double& d) { divide_slices(*this, d); }
void dvar7_array::operator/=(const prevariable& x) { divide_slices(*this, x); }
