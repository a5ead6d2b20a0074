// The random-effects parameter matrices' allocation, transfers and scale
// factors, and the free bound-transform transfers.
#include "df1b2/df1b2_init_matrices.hpp"

#include "containers/index_type.hpp"
#include "df1b2/df1b2_bound_transform.hpp"
#include "df1b2/df1b2_init_params.hpp"
#include "df1b2/df1b2_pointer_table.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "df1b2/parameter_transfer.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/init_df1b2vector.hpp"

using namespace parameter_transfer;

namespace {

// visit(element) for every element of m, row by row, each row over its own
// bounds; an unallocated matrix or row has none.
template <class Visit>
void each_element(const df1b2matrix& m, Visit visit) {
  if (!m.allocated()) return;
  for (int i = m.indexmin(); i <= m.indexmax(); ++i) {
    const df1b2vector& row = m(i);
    if (!row.allocated()) continue;
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) visit(row(j));
  }
}

// This overload lets set_bounded serve vectors and matrices with one body.
template <class Visit>
void each_element(const df1b2vector& v, Visit visit) {
  if (!v.allocated()) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) visit(v(i));
}

// Each element := the constant bound transform of x(ii), ii advanced.
template <class Container>
void set_bounded(const Container& c, const dvector& x, const int& ii, double fmin, double fmax) {
  // The container is const but its elements are not: access through a const container still yields
  // a variable that can be assigned.
  each_element(c, [&](df1b2variable& e) {
    // A plain double selects the constant transform, which records nothing. The penalty starts at
    // zero for each element and is discarded with it.
    const double pen = 0.0;
    e = boundp(x(ii), fmin, fmax, pen);
    ++advance(ii);
  });
}

}  // namespace

// No phase is given here, so the starting phase stays as it was.
void df1b2_init_matrix::allocate(int rmin, int rmax, int cmin, int cmax, const char* name) {
  df1b2matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_matrix::allocate(int rmin, int rmax, int cmin, int cmax, int phase, const char* name) {
  set_phase_start(phase);
  df1b2matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_matrix::allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax,
                                 const char* name) {
  df1b2matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_matrix::allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax, int phase,
                                 const char* name) {
  set_phase_start(phase);
  df1b2matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_matrix::allocate(int rmin, int rmax, int cmin, int cmax, double, double, int phase,
                                 const char* name) {
  set_phase_start(phase);
  df1b2matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_matrix::allocate(int rmin, int rmax, int cmin, int cmax) {
  df1b2matrix::allocate(rmin, rmax, cmin, cmax);
}

// Row-by-row order ties the transfers together: the element that set_index numbers k is the one
// that takes x(k) or y(k) and whose factor goes to position k of d. A matrix with rows 1..2 and
// columns 1..3 that starts at ii = 5 gives element (2,1) position 8 and leaves ii at 11 for the
// next parameter.
void df1b2_init_matrix::set_value(const dvector& x, const int& ii) {
  each_element(*this, [&](df1b2variable& e) {
    e = x(ii);
    ++advance(ii);
  });
}

// The first argument is ignored. Each element is stamped with its position among the independents,
// so this walk must visit elements exactly as the value transfers do.
void df1b2_init_matrix::set_index(int, const int& ii) {
  each_element(*this, [&](df1b2variable& e) {
    e.ind_index = ii;
    ++advance(ii);
  });
}

// Without bounds there is nothing to penalise, so the last argument goes unused.
void df1b2_init_matrix::set_value(const init_df1b2vector& y, const int& ii, const df1b2variable&) {
  each_element(*this, [&](df1b2variable& e) {
    e = y(ii);
    ++advance(ii);
  });
}

// An unbounded factor depends on scalefactor alone, so the point x is not read and all elements
// get the same factor; ii must still move once per element to keep later parameters aligned.
void df1b2_init_matrix::sd_scale(const dvector& d, const dvector&, const int& ii) {
  each_element(*this, [&](df1b2variable&) {
    entry(d, ii) = unbounded_scale(scalefactor);
    ++advance(ii);
  });
}

// Counting by visits handles ragged and unallocated rows, where rows times columns would be wrong:
// rows of 2, 0 and 3 elements give 5. The count equals the distance a transfer moves ii.
int df1b2_init_matrix::size_count() const {
  int n = 0;
  each_element(*this, [&](df1b2variable&) { ++n; });
  return n;
}

// The bounds are only stored here and are read again at each transfer. Until an allocate has run
// both are 0, so allocation has to come before any transfer.
void df1b2_init_bounded_matrix::allocate(int rmin, int rmax, int cmin, int cmax, double min, double max,
                                         const char* name) {
  minb = min;
  maxb = max;
  df1b2_init_matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_bounded_matrix::allocate(int rmin, int rmax, int cmin, int cmax, double min, double max,
                                         int phase, const char* name) {
  minb = min;
  maxb = max;
  df1b2_init_matrix::allocate(rmin, rmax, cmin, cmax, phase, name);
}

void df1b2_init_bounded_matrix::allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax,
                                         double min, double max, const char* name) {
  minb = min;
  maxb = max;
  df1b2_init_matrix::allocate(rmin, rmax, cmin, cmax, name);
}

void df1b2_init_bounded_matrix::allocate(int rmin, int rmax, const index_type& cmin, const index_type& cmax,
                                         double min, double max, int phase, const char* name) {
  minb = min;
  maxb = max;
  df1b2_init_matrix::allocate(rmin, rmax, cmin, cmax, phase, name);
  // Bounds -2 and 6 start every element at 2. The elements must exist by now, so this follows the
  // allocation. The operator is named in full because the derived classes' own assignment
  // operators hide it.
  df1b2matrix::operator=((minb + maxb) * 0.5);
}

void df1b2_init_bounded_matrix::allocate(int rmin, int rmax, int cmin, int cmax, double min, double max) {
  minb = min;
  maxb = max;
  df1b2_init_matrix::allocate(rmin, rmax, cmin, cmax);
}

void df1b2_init_bounded_matrix::set_value(const dvector& x, const int& ii) {
  set_bounded(*this, x, ii, minb, maxb);
}

void df1b2_init_bounded_matrix::set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) {
  if (pointer_table != nullptr) {
    // A separate counter walks the elements, so ii still points at the first independent when the
    // transfer below starts from it.
    int k = ii;
    each_element(*this, [&](df1b2variable& e) {
      // Entry k pairs the element's address with the index of the independent that the transfer is
      // about to read for it.
      pointer_table->set(k, &e, y(k).get_index());
      ++k;
    });
  }
  ::set_value(*this, y, ii, minb, maxb, pen);
}

void df1b2_init_bounded_matrix::sd_scale(const dvector& d, const dvector& x, const int& ii) {
  each_element(*this, [&](df1b2variable&) {
    // Unlike the unbounded factor this one varies by element, since it depends on x(ii). The final
    // false is fixed, where the bounded numbers and vectors pass the Monte Carlo phase.
    entry(d, ii) = bounded_scale(x(ii), minb, maxb, scalefactor, false);
    ++advance(ii);
  });
}

int allocated(const df1b2matrix& m) { return m.allocated(); }
int allocated(const df1b2_init_matrix& m) { return m.df1b2matrix::allocated(); }

void set_value(const df1b2variable& v, const dvector& x, const int& ii, double fmin, double fmax) {
  const double pen = 0.0;
  // Constness is cast away to assign, so v must refer to a variable that was not itself declared
  // const.
  const_cast<df1b2variable&>(v) = boundp(x(ii), fmin, fmax, pen);
  ++advance(ii);
}

void set_value(const df1b2vector& v, const dvector& x, const int& ii, double fmin, double fmax) {
  set_bounded(v, x, ii, fmin, fmax);
}

// The limits are the arguments fmin and fmax; the vector's own bounds are not consulted.
void set_value(const df1b2_init_bounded_vector& v, const dvector& x, const int& ii, double fmin, double fmax) {
  set_bounded(static_cast<const df1b2vector&>(v), x, ii, fmin, fmax);
}

// As for the vector, the matrix's minb and maxb play no part here.
void set_value(const df1b2_init_bounded_matrix& m, const dvector& x, const int& ii, double fmin, double fmax) {
  set_bounded(static_cast<const df1b2matrix&>(m), x, ii, fmin, fmax);
}

void set_value(const df1b2matrix& m, const init_df1b2vector& y, const int& ii, double fmin, double fmax,
               const df1b2variable& pen) {
  each_element(m, [&](df1b2variable& e) {
    // The penalty is a running total: each element adds its share to the caller's variable through
    // the cast, so that variable must not itself be const.
    const df1b2variable t = boundp(y(ii), fmin, fmax, const_cast<df1b2variable&>(pen));
    e = t;
    ++advance(ii);
  });
}
