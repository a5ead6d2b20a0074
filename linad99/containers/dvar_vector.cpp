// Allocation, views, release and the value copies of variable vectors.
#include "containers/dvar_vector.hpp"

#include <cstring>
#include <iostream>

#include "engine/array_memory_block.hpp"
#include "engine/independent_variables.hpp"

// Gives the vector a block of its own for ncl..nch, or the empty state when nch is below ncl.
// Whatever the vector held before is not released here, so call it only on a vector without a
// share.
void dvar_vector::allocate(int ncl, int nch) {
  if (nch < ncl) {
    allocate();
    return;
  }
  index_min = ncl;
  index_max = nch;
  const int n = nch - ncl + 1;
  if (n <= 0) {
    ad_fatal("Error in dvar_vector constructor max index must be >= minindex\nminindex = " +
                 std::to_string(ncl) + " maxindex = " + std::to_string(nch) + "\n",
             1);
  }
  double_and_int* block = arr_new(static_cast<unsigned int>(n));
  if (!block) ad_fatal(" Error trying to allocate memory for dvar_vector\n", 1);
  shape = new vector_shapex(ncl, nch, block);
  // The descriptor's address sits in the first cell until the first value
  // overwrites it; it is written back just before the block is freed.
  std::memcpy(&link_ptr, block, sizeof link_ptr);
  // Biased so that the caller's index needs no subtraction: for 3..5, n is 3, va[3] is the block's
  // first cell and va[5] its last.
  va = block - ncl;
}

// Element i takes x[i], numbered from 0. With n = 0 the upper bound becomes -1, which gives the
// empty state, and x is not read.
dvar_vector::dvar_vector(unsigned int n, double* x) {
  allocate(0, static_cast<int>(n) - 1);
  for (unsigned int i = 0; i < n; ++i) va[i].x = x[i];
}

dvar_vector::dvar_vector(const independent_variables& t) {
  allocate(t.indexmin(), t.indexmax());
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) va[i].x = t.elem(i);
  make_indvar_list(*this);
}

dvar_vector::dvar_vector(const predvar_vector& pv) {
#ifdef MORVIL_SAFE_BUILD
  const dvar_vector& parent = *pv.p;
  if (pv.lb > pv.ub) {
    ad_fatal("lower index greater than upper index in dvar_vector:: dvar-vector(const "
             "predvar_vector&) \n",
             1);
  }
  if (pv.lb < parent.index_min || pv.lb > parent.index_max) {
    ad_fatal("lower index out of bounds in dvar_vector:: operator(int lb,int ub) \n", 1);
  }
  if (pv.ub < parent.index_min || pv.ub > parent.index_max) {
    ad_fatal(" upper index out of bounds in dvar_vector:: operator(int lb,int ub) \n", 1);
  }
#endif
  // Must come before the bounds are narrowed, since it copies the parent's full range. va stays
  // the parent's, so in a view 3..4 of 1..5 element 3 is the same cell as the parent's element 3.
  shallow_copy(*pv.p);
  index_min = pv.lb;
  index_max = pv.ub;
}

void dvar_vector::allocatec(const dvar_vector& t) {
  if (shape) {
    std::cerr << "Trying to alocate to an already allocated dvar_vector" << std::endl;
    return;
  }
  shallow_copy(t);
}

// Overwrites the handle without giving up a share it held, so the target must be empty. The count
// is of extra holders: a block with one owner stands at 0.
void dvar_vector::shallow_copy(const dvar_vector& t) {
  va = t.va;
  index_min = t.index_min;
  index_max = t.index_max;
  link_ptr = t.link_ptr;
  shape = t.shape;
  if (shape) shape->incr_ncopies();
}

void dvar_vector::deallocate() {
  if (!shape) return;
  // Taken from the record because va + index_min is not the block's start when the last holder is
  // a narrowed view.
  void* block = shape->get_truepointer();
  std::memcpy(block, &link_ptr, sizeof link_ptr);
  arr_free(static_cast<double_and_int*>(block));
  delete shape;
  shape = nullptr;
  va = nullptr;
}

dvar_vector& dvar_vector::shift(int min) {
  renumber_biased(va, index_min, index_max, shape, min);
  return *this;
}

void dvar_vector::check_index(int i) const {
  if (i < index_min) ad_fatal("array bound exceeded -- index too low in prevariable::operator[]", 1);
  if (i > index_max) ad_fatal("array bound exceeded -- index too high in prevariable::operator[]", 1);
}

dvector value(const dvar_vector& v) {
  dvector t(v.indexmin(), v.indexmax());
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) t.elem(i) = v.elem_value(i);
  return t;
}

dvar_vector nograd_assign(const dvector& t) {
  dvar_vector v(t.indexmin(), t.indexmax(), kkludge_object());
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) v.elem_value(i) = t.elem(i);
  return v;
}

// Stores the addresses of the cells, not their values, so t's block must outlive the use of the
// list. Does nothing while no gradient_structure exists.
void make_indvar_list(const dvar_vector& t) {
  if (gradient_structure::instances == 0) return;
  const int n = t.size();
  const unsigned int limit = gradient_structure::MAX_NVAR_OFFSET;
  if (n > static_cast<int>(limit)) {
    const std::string count = std::to_string(n);
    ad_fatal("Current maximum number of independent variables is " + std::to_string(limit) +
                 "\n  You need to increase the global variable MAX_NVAR_OFFSET to " + count +
                 "\n  This can be done by putting the line\n"
                 "    'gradient_structure::set_MAX_NVAR_OFFSET(" +
                 count +
                 ");'\n  before the declaration of the gradient_structure object.\n"
                 " or use the -mno 1149 command line option in Zorvan\n"
                 " This run needs -mno " +
                 count + "\n",
             21);
  }
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) {
    // Slots count from 0 whatever the bounds: a vector 3..5 fills slots 0 to 2.
    gradient_structure::INDVAR_LIST->address[i - t.indexmin()] = &t.va[i].x;
  }
  // Set, not added to: a second call starts again at slot 0 and replaces the earlier registration.
  gradient_structure::NVAR = n;
}

void copy_status(std::ostream& s, const dvar_vector&) { s << " copy_flag " << "\n"; }
