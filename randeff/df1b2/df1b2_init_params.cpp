// The random-effects parameter objects' transfers and scale factors.
#include "df1b2/df1b2_init_params.hpp"

#include "containers/dvector.hpp"
#include "df1b2/df1b2_bound_transform.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "df1b2/parameter_transfer.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/init_df1b2vector.hpp"

using namespace parameter_transfer;

// Moves values from flat vectors into parameter objects and writes their scale factors out. Each
// transfer uses position ii and then advances it once per element, so objects visited in a fixed
// order each get their own stretch. The bounded kinds replace the value and scale transfers but
// inherit set_index, so all of them must walk the elements alike.
df1b2_init_number& df1b2_init_number::operator=(const df1b2variable& v) {
  df1b2variable::operator=(v);
  return *this;
}

void df1b2_init_number::set_value(const dvector& x, const int& ii) {
  // The base assignment is named because this class's own operator= hides it.
  df1b2variable::operator=(x(ii));
  ++advance(ii);
}

void df1b2_init_number::set_index(int, const int& ii) {
  // Both base classes have an ind_index, and both receive the same position: one belongs to the
  // parameter object, the other to its variable.
  initial_df1b2params::ind_index = ii;
  df1b2variable::ind_index = ii;
  ++advance(ii);
}

void df1b2_init_number::set_value(const init_df1b2vector& y, const int& ii, const df1b2variable&) {
  *this = y(ii);
  ++advance(ii);
}

void df1b2_init_number::sd_scale(const dvector& d, const dvector&, const int& ii) {
  entry(d, ii) = unbounded_scale(scalefactor);
  ++advance(ii);
}

void df1b2_init_bounded_number::allocate(double min, double max, int phase) {
  minb = min;
  maxb = max;
  set_phase_start(phase);
}

void df1b2_init_bounded_number::set_value(const dvector& x, const int& ii) {
  // The constant transform needs somewhere to put a penalty; plain values have no use for it, so
  // it is dropped.
  const double pen = 0.0;
  df1b2variable::operator=(boundp(x(ii), minb, maxb, pen));
  ++advance(ii);
}

void df1b2_init_bounded_number::set_value(const init_df1b2vector& y, const int& ii,
                                          const df1b2variable& pen) {
  // The transform adds this number's penalty to the caller's running total, hence the cast. The
  // result is assigned through the unbounded class because this class's implicit assignment hides
  // that operator.
  df1b2_init_number::operator=(boundp(y(ii), minb, maxb, const_cast<df1b2variable&>(pen)));
  ++advance(ii);
}

void df1b2_init_bounded_number::sd_scale(const dvector& d, const dvector& x, const int& ii) {
  // The scale factor is passed on even in the Monte Carlo phase, which is where this differs from
  // the bounded vector.
  entry(d, ii) = bounded_scale(x(ii), minb, maxb, scalefactor, initial_params::mc_phase != 0);
  ++advance(ii);
}

void df1b2_init_vector::allocate(int lb, int ub, int phase) {
  df1b2vector::allocate(lb, ub);
  set_phase_start(phase);
}

void df1b2_init_vector::set_value(const dvector& x, const int& ii) {
  // An unallocated vector leaves ii untouched, in agreement with its size_count of 0.
  if (!allocated()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    (*this)(i) = x(ii);
    ++advance(ii);
  }
}

// Elements 1..3 starting at ii = 4 are stamped 4, 5 and 6, and ii ends at 7.
void df1b2_init_vector::set_index(int, const int& ii) {
  if (!allocated()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    (*this)(i).ind_index = ii;
    ++advance(ii);
  }
}

void df1b2_init_vector::set_value(const init_df1b2vector& y, const int& ii, const df1b2variable&) {
  if (!allocated()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    (*this)(i) = y(ii);
    ++advance(ii);
  }
}

void df1b2_init_vector::sd_scale(const dvector& d, const dvector&, const int& ii) {
  if (!allocated()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    // Every element gets the same factor, but each needs its own entry in d.
    entry(d, ii) = unbounded_scale(scalefactor);
    ++advance(ii);
  }
}

// The bounds are kept for the later transfers; no starting value is set here.
void df1b2_init_bounded_vector::allocate(int lb, int ub, double min, double max, int phase) {
  minb = min;
  maxb = max;
  df1b2_init_vector::allocate(lb, ub, phase);
}

void df1b2_init_bounded_vector::set_value(const dvector& x, const int& ii) {
  if (!allocated()) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    const double pen = 0.0;
    (*this)(i) = boundp(x(ii), minb, maxb, pen);
    ++advance(ii);
  }
}

void df1b2_init_bounded_vector::set_value(const init_df1b2vector& y, const int& ii,
                                          const df1b2variable& pen) {
  if (!allocated()) return;
  // Element penalties accumulate in pen, so the vector's contribution is their sum.
  for (int i = indexmin(); i <= indexmax(); ++i) {
    (*this)(i) = boundp(y(ii), minb, maxb, const_cast<df1b2variable&>(pen));
    ++advance(ii);
  }
}

// In the Monte Carlo phase the vector's factors ignore its scale factor.
void df1b2_init_bounded_vector::sd_scale(const dvector& d, const dvector& x, const int& ii) {
  if (!allocated()) return;
  // The phase is read once, so all elements of a call are scaled by the same rule.
  const bool monte_carlo = initial_params::mc_phase != 0;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    entry(d, ii) = bounded_scale(x(ii), minb, maxb, monte_carlo ? 0.0 : scalefactor, monte_carlo);
    ++advance(ii);
  }
}
