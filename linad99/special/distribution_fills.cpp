// Fills of vectors with Poisson, negative-binomial and multinomial deviates
// from a random_number_generator, one draw per element in increasing index
// order (the Cauchy fills are with the uniform and normal ones, in
// random_fills.cpp). The variable forms store constants.
#include "arith/dvector_statistics.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/ivector.hpp"
#include "containers/lvector.hpp"
#include "special/random_deviates.hpp"

namespace {

template <class Vector, class Deviate>
void fill_each(Vector& v, Deviate deviate) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem(i) = deviate();
}

// Element j becomes the smallest category g >= lb whose cumulative share of p
// reaches the j-th uniform; the last cumulative share is exactly 1, above every
// uniform, so the search ends there at the latest. An empty p has no category
// and an unallocated target nothing to fill: both are left as they are (the
// result is then false).
template <class Target>
bool fill_categories(Target& target, const random_number_generator& rng, const dvector& p) {
  const int lb = p.indexmin();
  const int ub = p.indexmax();
  if (ub < lb || !target) return false;
  const double total = p.size() * mean(p);
  dvector u(target.indexmin(), target.indexmax());
  u.fill_randu(rng);
  dvector cumulative(lb, ub);
  cumulative(lb) = p(lb) / total;
  for (int i = lb + 1; i < ub; ++i) cumulative(i) = cumulative(i - 1) + p(i) / total;
  cumulative(ub) = 1.0;
  for (int j = target.indexmin(); j <= target.indexmax(); ++j) {
    int g = lb;
    while (u(j) > cumulative(g)) ++g;
    target(j) = g;
  }
  return true;
}

template <class Target>
void fill_categories(Target& target, int seed, const dvector& p) {
  const random_number_generator rng(seed);
  fill_categories(target, rng, p);
}

}  // namespace

void dvector::fill_randpoisson(double mu, const random_number_generator& rng) {
  fill_each(*this, [&] { return randpoisson(mu, rng); });
}
void dvar_vector::fill_randpoisson(double mu, const random_number_generator& rng) {
  fill_each(*this, [&] { return randpoisson(mu, rng); });
}

void dvector::fill_randnegbinomial(double mu, double tau, const random_number_generator& rng) {
  fill_each(*this, [&] { return randnegbinomial(mu, tau, rng); });
}
void dvar_vector::fill_randnegbinomial(double mu, double tau, const random_number_generator& rng) {
  fill_each(*this, [&] { return randnegbinomial(mu, tau, rng); });
}

void dvector::fill_multinomial(const random_number_generator& rng, const dvector& p) {
  fill_categories(*this, rng, p);
}
void ivector::fill_multinomial(const random_number_generator& rng, const dvector& p) {
  fill_categories(*this, rng, p);
}
void lvector::fill_multinomial(const random_number_generator& rng, const dvector& p) {
  fill_categories(*this, rng, p);
}
void dvector::fill_multinomial(const int& seed, const dvector& p) { fill_categories(*this, seed, p); }
void ivector::fill_multinomial(const int& seed, const dvector& p) { fill_categories(*this, seed, p); }
void lvector::fill_multinomial(const int& seed, const dvector& p) { fill_categories(*this, seed, p); }

// The categories go into a constant vector first, which the recorded
// assignment then copies in.
void dvar_vector::fill_multinomial(const random_number_generator& rng, const dvector& p) {
  dvector categories(index_min, index_max);
  if (fill_categories(categories, rng, p)) *this = categories;
}
