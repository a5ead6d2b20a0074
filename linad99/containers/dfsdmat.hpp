// The packed symmetric matrix store: the lower triangle of an n by n matrix
// packed by rows, n(n+1)/2 doubles in one block, element (i, j), 1 <= j <= i,
// at offset i(i-1)/2 + j - 1. The quasi-Newton minimiser keeps the factors of
// its Hessian approximation here. The block is either its own or borrowed
// from the AD engine (the gradient stack's buffer or the array memory block);
// a borrowed block is never freed here and goes to a temporary file while the
// engine uses it.
#pragma once

#include <cstddef>

class gradient_structure;

class dfsdmat {
 public:
  // Empty: no block, order 0.
  dfsdmat();
  // Order n: a block of its own, or the gradient stack's buffer while
  // gradient_structure::USE_FOR_HESSIAN is set and the buffer is large enough.
  explicit dfsdmat(int n);
  // Order n over the start of the engine's array memory block, or over a
  // block of its own when the array memory block is too small.
  dfsdmat(int n, const gradient_structure& gs);
  ~dfsdmat() { deallocate(); }
  dfsdmat(const dfsdmat&) = delete;
  dfsdmat& operator=(const dfsdmat&) = delete;

  // Empty, without releasing anything; tmp_file and disk_save_flag are kept.
  void allocate();
  // Order n, the block taken as dfsdmat(int) takes it; tmp_file becomes 0
  // (an open file is not closed).
  void allocate(int n);
  // Order n over the array memory block; tmp_file and disk_save_flag are kept,
  // except that a block of its own (the array block too small) needs no saving.
  void allocate(int n, const gradient_structure& gs);
  // Frees an owned block and the row pointers, makes the order 0 and closes
  // and removes an open temporary file.
  void deallocate();

  // The matrix to and from the temporary file "fmm_tmp.<suffix>" around
  // function evaluations, defined with the minimiser's Hessian store.
  void save();
  void restore();

  int operator!() const { return ptr == nullptr; }
  int size() const { return n; }
  // Element (i, j), j <= i, counted from 1; nothing maps j > i onto (j, i).
  double& elem(int i, int j) { return m[i][j]; }
  const double& elem(int i, int j) const { return m[i][j]; }
  double& operator()(int i, int j) { return m[i][j]; }
  const double& operator()(int i, int j) const { return m[i][j]; }
  double* getminp() const { return minp; }
  int disk_save() const { return disk_save_flag; }

 private:
  // A new block of its own for order order (also when a borrowed buffer is
  // too small for it).
  void allocate_own(int order);
  // Takes block for order order and points the rows into it.
  void attach(int order, double* block, int shared);
  [[gnu::cold, gnu::noinline]] static void report_bad_order(int order);

  int tmp_file;
  int disk_save_flag;
  double* ptr;
  double** m;
  double* minp;
  double* maxp;
  int shared_memory;
  int n;
};
