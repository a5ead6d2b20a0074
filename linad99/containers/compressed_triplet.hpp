// Sparse matrices as compressed triplets: entry k of an n by n matrix has its
// row in coords(1, k), its column in coords(2, k) and its value in x(k), for k
// over x's index range. The random-effects code keeps a sparse Hessian and its
// adjoint this way. Accessors are inline and test nothing.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "variables/prevariable.hpp"

class dcompressed_triplet {
 public:
  // No entries: n 0, coords and x unallocated.
  dcompressed_triplet() : n(0) {}
  // Entries mmin..mmax of an order-n matrix; coordinates and values are left
  // as allocated.
  dcompressed_triplet(int mmin, int mmax, int n) { allocate(mmin, mmax, n); }
  // Builds into an empty triplet; what it held is not released.
  void allocate(int mmin, int mmax, int order);

  int indexmin() const { return x.indexmin(); }
  int indexmax() const { return x.indexmax(); }
  double& operator()(int i) { return x.elem(i); }
  const double& operator()(int i) const { return x.elem(i); }
  double& operator[](int i) { return x.elem(i); }
  const double& operator[](int i) const { return x.elem(i); }
  // Coordinate i (1 the row, 2 the column) of entry j.
  int& operator()(int i, int j) { return coords.elem(i).elem(j); }
  const int& operator()(int i, int j) const { return coords.elem(i).elem(j); }

  imatrix& get_coords() { return coords; }
  const imatrix& get_coords() const { return coords; }
  dvector& get_x() { return x; }
  const dvector& get_x() const { return x; }
  int get_n() const { return n; }

 private:
  int n;
  imatrix coords;
  dvector x;
};

// The same with variable values.
class dvar_compressed_triplet {
 public:
  dvar_compressed_triplet() : n(0) {}
  // Entries mmin..mmax of an order-n matrix; coordinates and values are left
  // as allocated.
  dvar_compressed_triplet(int mmin, int mmax, int n) { allocate(mmin, mmax, n); }
  void allocate(int mmin, int mmax, int order);

  int indexmin() const { return x.indexmin(); }
  int indexmax() const { return x.indexmax(); }
  prevariable operator()(int i) const { return x.elem(i); }
  prevariable operator[](int i) const { return x.elem(i); }
  int& operator()(int i, int j) { return coords.elem(i).elem(j); }
  const int& operator()(int i, int j) const { return coords.elem(i).elem(j); }

  imatrix& get_coords() { return coords; }
  const imatrix& get_coords() const { return coords; }
  dvar_vector& get_x() { return x; }
  const dvar_vector& get_x() const { return x; }
  int get_n() const { return n; }

 private:
  int n;
  imatrix coords;
  dvar_vector x;
};
