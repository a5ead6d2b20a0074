// The deviation vector's transfer and the element of a bounded
// random-effects vector.
#include "df1b2/df1b2_init_bounded_vectors.hpp"

#include "arith/df1b2_scalar_arithmetic.hpp"
#include "df1b2/df1b2_bound_transform.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "df1b2/parameter_transfer.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/init_df1b2vector.hpp"

// Fills bounded random effects from the independents through the recorded transform, adding to a
// penalty that arrives by const reference. The deviation vector lets its base class fill the
// elements first, because their mean is taken over bounded values. The element object writes just
// one element of the vector it points to.
void df1b2_init_bounded_dev_vector::set_value(const init_df1b2vector& y, const int& ii,
                                              const df1b2variable& pen) {
  if (!allocated()) return;
  df1b2_init_bounded_vector::set_value(y, ii, pen);
  df1b2variable m = 0.0;
  for (int i = indexmin(); i <= indexmax(); ++i) m += (*this)(i);
  m = m / static_cast<double>(indexmax() - indexmin() + 1);
  // Elements 1, 2, 6 have m = 3, so 90000 is added; outside the Monte Carlo phase they then become
  // -2, -1, 3.
  const_cast<df1b2variable&>(pen) += 10000.0 * (m * m);
  if (initial_params::mc_phase) return;
  for (int i = indexmin(); i <= indexmax(); ++i) (*this)(i) -= m;
}

void random_effects_bounded_vector_info::set_value(const init_df1b2vector& y, const int& ii,
                                                   const df1b2variable& pen) {
  (*pv)[i] = boundp(y(ii), pv->getminb(), pv->getmaxb(), const_cast<df1b2variable&>(pen));
  ++parameter_transfer::advance(ii);
}
