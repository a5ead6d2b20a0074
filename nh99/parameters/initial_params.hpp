// The registry of estimated parameters. Every parameter object of a model
// derives from initial_params and registers itself when it is allocated; the
// static list keeps the objects in registration order, which fixes their
// place in the flat vector of independent variables and in the parameter
// files. The estimation driver reaches the parameters only through the
// registry's passes (current_phase_passes.cpp, all_parameter_passes.cpp).
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "strings/adstring.hpp"
#include "variables/prevariable.hpp"

class index_type;
class initial_params;
class shareinfo;

// The growable list behind the registry: object pointers in the order they
// were added, doubling its capacity whenever it is full.
class adlist_ptr {
 public:
  // Capacity init_size, no entries.
  explicit adlist_ptr(int init_size);
  // Frees the array; the list is left with no entries and capacity -1.
  ~adlist_ptr();
  adlist_ptr(const adlist_ptr&) = delete;
  adlist_ptr& operator=(const adlist_ptr&) = delete;

  // Entry i, without a bounds test.
  initial_params*& operator[](int i) { return ptr[i]; }

  // Forgets every entry; the capacity stays.
  void clear() { current = 0; }

  // Entries in use and capacity, for inspection only.
  int size() const { return current; }
  int capacity() const { return current_size; }

 private:
  friend class initial_params;
  // Appends p, growing the array first when it is full.
  void add_to_list(void* p);
  // Capacity becomes twice the number of entries (at least one).
  void resize();

  initial_params** ptr;
  int current_size;
  int current;
};

// Base of every estimated parameter. Position and penalty arguments are
// declared as constants, as throughout the framework's interface, but the
// operations advance the position and add to the penalty through them: the
// registry's passes always hand over their own modifiable variables.
class initial_params {
 public:
  shareinfo* share_flags;  // owned; null when the elements are not shared
  int active_flag;         // 1 once xinit has put the object into the flat vector
  int initial_value_flag;  // 1 once set_initial_value was called
  double initial_value;    // used when no initial-value file is open
  double scalefactor;      // flat entry = value times scalefactor; 0: unscaled
  int phase_start;         // first phase in which it is estimated; negative: never
  int phase_save;          // the phase given at allocation
  int phase_stop;          // kept in the layout; nothing uses it

  // The registry: objects in registration order.
  static adlist_ptr varsptr;
  static int num_initial_params;
  static const int max_num_initial_params = 250;
  static int max_number_phases;
  static int current_phase;
  static int restart_phase;
  static int sd_phase;
  static int mc_phase;
  static int mceval_phase;
  static int straight_through_flag;

  initial_params();
  // The registry never owns its objects and must not see one twice.
  initial_params(const initial_params&) = delete;
  initial_params& operator=(const initial_params&) = delete;
  virtual ~initial_params();

  // Shared elements: the base stops with a message; the vector and matrix
  // parameter classes that support sharing override all four.
  virtual void setshare(const index_type& sf, const index_type& af);
  virtual void shared_set_value_inv(const dvector& x, const int& ii);
  virtual void shared_set_value(const dvar_vector& x, const int& ii, const dvariable& pen);
  virtual int shared_size_count();

  virtual void set_random_effects_active() {}
  virtual void set_random_effects_inactive() {}
  virtual void set_only_random_effects_active() { phase_start = -1; }
  virtual void set_only_random_effects_inactive() { phase_start = phase_save; }

  // Sets the object from x starting at ii, advances ii, adds penalties to pen.
  virtual void set_value(const dvar_vector& x, const int& ii, const dvariable& pen) = 0;
  virtual void dev_correction(const dmatrix& H, const int& ii) = 0;
  virtual void set_simulation_bounds(const dmatrix& symbds, const int& ii) = 0;
  // Writes the object's flat entries into x starting at ii, advances ii.
  virtual void set_value_inv(const dvector& x, const int& ii) = 0;
  virtual void add_value(const dvector& x, const int& ii) = 0;
  virtual void add_value(const dvector& x, const dvector& y, const int& ii, const double& s,
                         const dvector& z) = 0;
  virtual void get_jacobian(const dvector& x, const dvector& y, const int& ii) = 0;
  virtual void copy_value_to_vector(const dvector& x, const int& ii) = 0;
  virtual void restore_value_from_vector(const dvector& x, const int& ii) = 0;
  virtual void sd_scale(const dvector& d, const dvector& x, const int& ii) = 0;
  virtual void sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) = 0;
  virtual void mc_scale(const dvector& d, const dvector& x, const int& ii) = 0;
  virtual void curv_scale(const dvector& d, const dvector& x, const int& ii) = 0;
  virtual void hess_scale(const dvector& d, const dvector& x, const int& ii) = 0;
  // Number of flat entries of the object.
  virtual int size_count() = 0;
  // Text and binary parameter files.
  virtual void save_value() = 0;
  virtual void bsave_value() = 0;
  virtual void save_value(const std::ofstream& s, int prec) = 0;
  virtual const char* label() = 0;
  virtual void restore_value(const std::ifstream& s) = 0;
  // Registration into the first max_num_initial_params entries only, with
  // no growth; no registration path uses it (allocate grows the list).
  virtual void add_to_list();

  double get_scalefactor() const { return scalefactor; }
  void set_scalefactor(double s) { scalefactor = s; }
  void set_initial_value(double v) {
    initial_value = v;
    initial_value_flag = 1;
  }
  double get_initial_value() const { return initial_value; }
  void set_phase_start(int i) { phase_start = phase_save = i; }
  int get_phase_start() const { return phase_start; }
  void restore_phase_start() { phase_start = phase_save; }
  void set_active_flag() { active_flag = 1; }
  void set_inactive_flag() { active_flag = 0; }

  // Registers the object for estimation from the given phase.
  void allocate(int phase);

  // Passes over the current phase (current_phase_passes.cpp). The flat
  // index starts at 1; an object takes part while 0 <= phase_start <=
  // current_phase, a shared one (share_flags set) through its shared
  // operations in every phase where a pass says so.
  static int nvarcalc();
  static int num_active_calc();
  static void xinit(const dvector& x);
  static void xinit1(const dvector& x, const dvector& g);
  static dvariable reset(const dvar_vector& x);
  static dvariable reset(const dvector& x);
  static dvariable reset1(const dvar_vector& x, const dvector& g);
  static dvariable reset(const dvar_vector& x, const dvector& pen);
  static int stddev_scale(const dvector& d, const dvector& x);
  static int stddev_vscale(const dvar_vector& d, const dvar_vector& x);
  static int stddev_curvscale(const dvector& d, const dvector& x);
  static int correct_for_dev_objects(const dmatrix& H);
  static void restore_start_phase();
  static void set_active_random_effects();
  static void set_inactive_random_effects();
  static void set_active_only_random_effects();
  static void set_inactive_only_random_effects();

  // Untransformed copies of the model's values (parameter_copy_restore.cpp).
  // For each object active in the current phase (0 <= phase_start <=
  // current_phase; sharing plays no part), in registration order, its
  // copy_value_to_vector(y, ii). Callers start ii at 1 and size y from
  // nvarcalc().
  static void copy_all_values(const dvector& y, const int& ii);
  // The same walk, calling restore_value_from_vector(y, ii).
  static void restore_all_values(const dvector& y, const int& ii);

  // Passes that ignore phases and sharing (all_parameter_passes.cpp), for the
  // places where all parameters take part at once (the random-effects
  // minimisers, the trust-region step, the parallel-evaluation blocks), and
  // the text stream of all parameter values.
  // The sum of every object's size_count(), whatever its phase, activity or
  // sharing.
  static int nvarcalc_all();
  // From ii = 1, every object's set_value_inv(y, ii) in registration order;
  // the objects' active flags are left as they are.
  static void xinit_all(const dvector& y);
  // From ii = 1, every object's set_value(x, ii, p) with one penalty
  // accumulator p that is never cleared. After each object that took places,
  // pen(ii - 1) (its last place) receives the value of p, and p is added to
  // the result after every object, so the result is the sum of the running
  // penalty totals.
  static dvariable reset_all(const dvar_vector& x, const dvector& pen);
  // Show-point and field width prec + 6 on s, then every object's
  // save_value(s, prec) in registration order: no header, labels or count.
  static void save(const std::ofstream& s, int prec);
  // Every object's restore_value(s) in registration order; s must hold what
  // save wrote, with nothing marking where one object ends. A short or
  // malformed stream is left in its failed state.
  static void restore(const std::ifstream& s);

  // The parameter files of the current phase (parameter_files.cpp): the
  // program name with ".p" and ".b", followed by "ar" in the last phase and
  // by the two-digit phase otherwise. Every object writes its block, active
  // or not.
  static void save();
  // The extension of the model's report file for the current phase: ".rep"
  // in the last phase, else ".r" and the two-digit phase.
  static adstring get_reportfile_name();

  // Passes of the Monte Carlo and MCMC routines (monte_carlo_passes.cpp):
  // from ii = 1 over the objects active in the current phase (sharing plays
  // no part), in registration order.
  // Each object's mc_scale(v, w, ii); returns the count taken.
  static int montecarlo_scale(const dvector& v, const dvector& w);
  // Each object's add_value(d, ii): d added to the values, unrecorded.
  static void add_random_vector(const dvector& d);
  // Each object's add_value(y, u, ii, step, w): the random step of scale w
  // and standardized size u, step derivatives of bounded values into y.
  static void add_random_vector(const dvector& y, const dvector& u, const double& step, const dvector& w);
  // Each object's get_jacobian(y, jac, ii).
  static void get_jacobian_value(const dvector& y, const dvector& jac);
  // Each object's set_simulation_bounds(bounds, ii): bounds(1, k) and
  // bounds(2, k) become the lowest and highest step of value k.
  static void set_all_simulation_bounds(const dmatrix& bounds);

  // The activity test of the passes.
  bool active_in_current_phase() const;
};

// 1 when lb <= x <= ub, else 0.
inline int withinbound(int lb, int x, int ub) { return (lb <= x && x <= ub) ? 1 : 0; }

inline bool initial_params::active_in_current_phase() const {
  return withinbound(0, phase_start, current_phase) != 0;
}

inline int active(const initial_params& p) { return p.active_flag; }

// Takes nothing and does nothing.
void get_sp_printf();
