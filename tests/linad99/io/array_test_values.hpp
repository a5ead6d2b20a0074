// Test helpers for the input and output of arrays: fill every element of an
// allocated array of any type with distinct values (reals that need all 17
// digits, integers of both signs) and flatten an array into its elements in
// index order, so two arrays of one shape compare with one EXPECT_EQ.
#pragma once

#include <vector>

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "containers/lvector.hpp"

namespace array_test {

// The next value of a fill: reals with long expansions, integers from it.
inline double next_real(double& counter) {
  counter += 1.0;
  return counter / 7.0 - 3.0;
}
inline long next_integer(double& counter) {
  counter += 1.0;
  return static_cast<long>(counter) * 37 - 500;
}

inline void fill(const dvector& v, double& counter) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) const_cast<dvector&>(v).elem(i) = next_real(counter);
}
inline void fill(const dvar_vector& v, double& counter) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem_value(i) = next_real(counter);
}
inline void fill(const ivector& v, double& counter) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i)
    const_cast<ivector&>(v).elem(i) = static_cast<int>(next_integer(counter));
}
inline void fill(const lvector& v, double& counter) {
  if (!v) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) const_cast<lvector&>(v).elem(i) = next_integer(counter);
}
// Matrices and higher arrays: their parts one level down, in index order.
template <class Array>
void fill(const Array& a, double& counter) {
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) fill(a.elem(i), counter);
}
template <class Array>
void fill(const Array& a) {
  double counter = 0.0;
  fill(a, counter);
}

// Every element becomes x.
inline void set_all(const dvector& v, double x) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) const_cast<dvector&>(v).elem(i) = x;
}
inline void set_all(const ivector& v, double x) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) const_cast<ivector&>(v).elem(i) = static_cast<int>(x);
}
template <class Array>
void set_all(const Array& a, double x) {
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) set_all(a.elem(i), x);
}

inline void flatten(const dvector& v, std::vector<double>& out) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(v.elem(i));
}
inline void flatten(const dvar_vector& v, std::vector<double>& out) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(v.elem_value(i));
}
inline void flatten(const ivector& v, std::vector<double>& out) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(v.elem(i));
}
inline void flatten(const lvector& v, std::vector<double>& out) {
  if (!v) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(static_cast<double>(v.elem(i)));
}
template <class Array>
void flatten(const Array& a, std::vector<double>& out) {
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) flatten(a.elem(i), out);
}
template <class Array>
std::vector<double> flatten(const Array& a) {
  std::vector<double> out;
  flatten(a, out);
  return out;
}

}  // namespace array_test
