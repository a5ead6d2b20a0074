// Base and registry of the random-effects parameter objects: the
// second-order twins of a model's estimated parameters (df1b2_init_params.hpp),
// which carry their values into an evaluation on df1b2variables, and the
// switches and accumulator of the Laplace calculator's separable passes.
// Every operation that takes a position ii advances it by one for each
// element it consumes or fills (declared const, as the framework's
// interfaces are, and advanced all the same).
#pragma once

class dvector;
class df1b2_pointer_table;
class df1b2variable;
class init_df1b2vector;

class initial_df1b2params {
 public:
  int phase_start = 1;
  int phase_save = 1;
  int ind_index = 0;
  double scalefactor = 0.0;

  // Registers the object; a destroyed object leaves the registry.
  initial_df1b2params();
  virtual ~initial_df1b2params();
  initial_df1b2params(const initial_df1b2params&) = delete;
  initial_df1b2params& operator=(const initial_df1b2params&) = delete;

  // Values from x at ii onward (bounded kinds through the bound transform).
  virtual void set_value(const dvector& x, const int& ii) = 0;
  // Gives the elements their numbers among the independent variables from ii.
  virtual void set_index(int aflag, const int& ii) = 0;
  // Values from the independent second-order variables y, bound penalties into pen.
  virtual void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) = 0;
  // Appends the object to the registry; a full registry ends the run.
  virtual void add_to_list();
  // One scale factor per element into d: the derivative of the value by x.
  virtual void sd_scale(const dvector& d, const dvector& x, const int& ii) = 0;

  void set_phase_start(int n) { phase_start = phase_save = n; }
  // Elements of the object.
  virtual int size_count() const = 0;

  static constexpr int max_num_initial_df1b2params = 1000;
  static initial_df1b2params* varsptr[max_num_initial_df1b2params];
  static int num_initial_df1b2params;
  static initial_df1b2params* varsptr_sav[max_num_initial_df1b2params];
  static int num_initial_df1b2params_sav;
  // The estimation phase as these objects see it.
  static int current_phase;
  // When set, the bounded matrices record their elements in it.
  static df1b2_pointer_table* pointer_table;
  // Set when the model writes its objective as separable calls.
  static int separable_flag;
  static int separable_calculation_type;
  static int have_bounded_random_effects;
  // The log-determinant terms of the Laplace approximation, summed over the
  // calls by the Laplace pass.
  static double cobjfun;

  // Sets every registered object from x, from position 1, whatever its phase.
  static void reset_all(const dvector& x);
  // Scale factors of the objects active in current_phase, from position 1;
  // the number filled.
  static int stddev_scale(const dvector& d, const dvector& x);
  // Numbers every element of every object from 1; the count.
  static int set_index();
  // Sets every object from y, penalties into pen.
  static void reset(const init_df1b2vector& y, const df1b2variable& pen);
  // Around the model's rebuild of its objects: the registry is set aside
  // and emptied, the rebuild registers its objects, and the old list comes
  // back only when the rebuild registered none, so that each object is
  // reached once.
  static void save_varsptr();
  static void restore_varsptr();
};
