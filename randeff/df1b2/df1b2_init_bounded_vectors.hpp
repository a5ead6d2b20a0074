// The two kinds of bounded random-effects parameter vectors beyond the plain
// one: the zero-sum deviation vector, and the bounded vector of random
// effects, whose elements a model can hand out one at a time.
#pragma once

#include "df1b2/df1b2_init_params.hpp"

// From the independents, as its first-order twin: the bounded values, then
// their mean m removed (kept in the Monte Carlo phase) with 10000 m^2 added
// to the penalty. From plain values, as the bounded vector.
class df1b2_init_bounded_dev_vector : public df1b2_init_bounded_vector {
 public:
  using df1b2_init_bounded_vector::set_value;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
};

class re_df1b2_init_bounded_vector;

// Element i of a bounded random-effects vector.
class random_effects_bounded_vector_info {
 public:
  random_effects_bounded_vector_info(re_df1b2_init_bounded_vector* pv, int i) : pv(pv), i(i) {}
  virtual ~random_effects_bounded_vector_info() = default;

  // The element := the recorded bound transform of y(ii), its penalty into
  // pen; ii advanced.
  virtual void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen);

  re_df1b2_init_bounded_vector* pv;
  int i;
};

// Transfers as the bounded vector's; (i) names element i, [i] is the element.
class re_df1b2_init_bounded_vector : public df1b2_init_bounded_vector {
 public:
  random_effects_bounded_vector_info operator()(int i) { return random_effects_bounded_vector_info(this, i); }
  using df1b2vector::operator[];
};
