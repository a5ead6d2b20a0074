// Profiled quantities: the registry that the likelihood-profile run walks,
// and the read-off of confidence limits from a tabulated profile density.
// A model's param_likeprof_number is at once a reported quantity and an
// entry of this registry; this base holds the profile's step settings.
#pragma once

#include "analysis/reports/param_stddev.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

class likeprof_params {
 public:
  static const int max_num_likeprof_params = 50;
  // The registry: entries in construction order, num_likeprof_params of them.
  static likeprof_params* likeprofptr[max_num_likeprof_params];
  static int num_likeprof_params;

  double stepsize = 0.5;  // profile step, in standard deviations
  int stepnumber = 8;     // profile points on each side

  // The defaults; does not register (a derived constructor calls add_to_list).
  likeprof_params() = default;
  likeprof_params(const likeprof_params&) = delete;
  likeprof_params& operator=(const likeprof_params&) = delete;

  // Appends this object to the registry. A full registry ends the run
  // (message, status 1) instead of writing past the table.
  virtual void add_to_list();
  // The quantity's name.
  virtual const char* label() = 0;
  // The quantity as a new variable (a recorded copy of its value).
  virtual dvariable variable() = 0;
  // Its standard deviation, stored there by the standard-deviation report.
  virtual double& get_sigma() = 0;
  // Its current value.
  virtual double get_value() = 0;
  virtual ~likeprof_params() = default;

  void allocate() {}
  double get_stepsize() const { return stepsize; }
  int get_stepnumber() const { return stepnumber; }
  // Positive values only; otherwise a message and the old value stays.
  void set_stepsize(double x);
  void set_stepnumber(int n);
};

// A derived quantity that is both reported (it gets a standard deviation) and
// profiled. Construction registers it in the reported-quantity tables and
// then in the profile registry.
class param_likeprof_number : public param_stddev_number, public likeprof_params {
 public:
  double sigma = 0.0;  // the standard deviation, stored by the report

  param_likeprof_number();
  param_likeprof_number(const param_likeprof_number&) = delete;

  // Names the variable.
  void allocate(const char* name) { param_stddev_number::allocate(name); }

  int size_count() override { return 1; }
  const char* label() override { return param_stddev_number::label(); }
  double& get_sigma() override { return sigma; }
  double get_value() override { return value(static_cast<const prevariable&>(*this)); }
  dvariable variable() override { return dvariable(static_cast<const prevariable&>(*this)); }

  // Recorded assignments through the reported quantity.
  param_likeprof_number& operator=(double x);
  param_likeprof_number& operator=(const prevariable& x);
};

// A profile density is row `row` of m, y(i) = m(row, i) for i in the row's
// bounds lo..hi, over the abscissae x(i); cell i runs from x(i-1) to x(i) and
// carries y(i). Both functions write lower(n) and upper(n) for the level
// level(n); the limit vectors are filled through their shared storage.

// The shortest interval holding mass level(n), grown cell by cell from the
// mode towards the side of higher density (ties to the left), the last
// cell entered in part. Prints the row's integral (right-point rule) on
// standard output. When the row holds less than the level, the interval is
// the whole row, x(lo) to x(hi).
void get_confidence_interval(const dvector& lower, const dvector& upper, const dmatrix& m,
                             const dvector& x, const dvector& level, const int& n, int row);

// The one-sided bounds whose tails hold 1 - level(n) each (the row's first
// cell left out of the mass). A bound whose tail never reaches that mass is
// not written.
void get_onesided_intervals(const dvector& lower, const dvector& upper, const dmatrix& m,
                            const dvector& x, const dvector& level, const int& n, int row);

inline int xxxmax(int a, int b) { return a > b ? a : b; }
inline int xxxmin(int a, int b) { return a < b ? a : b; }
