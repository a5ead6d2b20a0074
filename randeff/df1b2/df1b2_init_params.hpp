// The random-effects parameter objects: second-order twins of the model's
// numbers and vectors, unbounded and bounded. Each registers itself when it
// is made (initial_df1b2params.hpp). From a flat vector x they take plain
// values (bounded kinds through the constant bound transform); from the
// independent second-order variables y they take values that carry
// derivatives (bounded kinds through the recorded transform, with its
// penalty).
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "df1b2/df1b2vector.hpp"
#include "df1b2/initial_df1b2params.hpp"

class df1b2_init_number : public df1b2variable, public initial_df1b2params {
 public:
  df1b2_init_number() = default;
  void allocate(int phase) { set_phase_start(phase); }

  // Value and first derivatives of v, as the variable's assignment copies them.
  df1b2_init_number& operator=(const df1b2variable& v);

  void set_value(const dvector& x, const int& ii) override;
  void set_index(int aflag, const int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  int size_count() const override { return 1; }
  int& get_ind_index() { return initial_df1b2params::ind_index; }
};

class df1b2_init_bounded_number : public df1b2_init_number {
 public:
  double minb = 0.0;
  double maxb = 0.0;

  void allocate(double min, double max, int phase);

  void set_value(const dvector& x, const int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
};

class df1b2_init_vector : public df1b2vector, public initial_df1b2params {
 public:
  df1b2_init_vector() = default;
  void allocate(int lb, int ub, int phase);

  void set_value(const dvector& x, const int& ii) override;
  void set_index(int aflag, const int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;
  int size_count() const override { return allocated() ? indexmax() - indexmin() + 1 : 0; }
};

class df1b2_init_bounded_vector : public df1b2_init_vector {
 public:
  void allocate(int lb, int ub, double min, double max, int phase);
  double getminb() const { return minb; }
  double getmaxb() const { return maxb; }

  void set_value(const dvector& x, const int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void sd_scale(const dvector& d, const dvector& x, const int& ii) override;

 private:
  double minb = 0.0;
  double maxb = 0.0;
};

inline int allocated(const df1b2vector& v) { return v.allocated(); }
