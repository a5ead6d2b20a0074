// The local independent variables of one separable call. Each argument of
// the call becomes a funnel variable: one that stands for a parameter the
// calculator numbers (a fixed or a random effect) joins the active list, a
// constant joins the inactive list. allocate_all then makes the call's own
// calculation: an independent variable for each element of the active
// arguments (py), the table plist of their global numbers and directions, a
// pool with a direction for each of them that takes one (the fixed effects
// of a block-diagonal Hessian's call take none), and each argument's
// second-order value (a share of its independent, or a constant).
// end_call gives the independents' blocks back and brings the outer pool
// back; the table and the vector keep their storage for the next call.
// The statics describe the current call to the Laplace calculator's passes.
#pragma once

#include "containers/imatrix.hpp"
#include "df1b2/df1b2variable.hpp"
#include "df1b2/df1b2vector.hpp"
#include "random_effects/init_df1b2vector.hpp"

class laplace_approximation_calculator;

class funnel_init_var {
 public:
  // The call being recorded: its independents, per local parameter (row) its
  // global number (column 1; 0 takes no part) and its direction (column 2:
  // 1..nvar for a random effect, 0 for a leaf without one).
  static init_df1b2vector* py;
  static imatrix* plist;
  static int num_vars;               // the call's independent variables
  static int num_active_parameters;  // rows of plist
  static int num_inactive_vars;      // arguments that are constants
  static df1b2variable* funnel_constraints_penalty;
  static laplace_approximation_calculator* lapprox;

  // Joins no list: add_to_list or add_to_inactive_list does.
  funnel_init_var() = default;
  virtual ~funnel_init_var() = default;
  funnel_init_var(const funnel_init_var&) = delete;
  funnel_init_var& operator=(const funnel_init_var&) = delete;

  virtual void allocate() {}
  // Puts the object's values into y from ii on, advancing ii.
  virtual void xinit(init_df1b2vector& y, int& ii) = 0;
  // Takes the object's second-order values from y from ii on, advancing ii.
  virtual void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) = 0;
  // Rows ii.. of M: the global number of each element.
  virtual void set_index(imatrix& M, int& ii) = 0;
  // Elements the object takes among the call's independents.
  virtual int nvar_calc() = 0;
  // An inactive object's value as a constant of the call.
  virtual void set_constant() {}

  // The two lists of the current call; a call holds at most
  // max_call_arguments arguments, more end the run with a message.
  void add_to_list();
  void add_to_inactive_list();

  // The call's calculation from the lists (see the head of this file).
  static void allocate_all();
  // Releases the call's calculation and empties the lists.
  static void end_call();

  static constexpr int max_call_arguments = 200;

 private:
  static funnel_init_var* list[max_call_arguments];
  static funnel_init_var* inactive_list[max_call_arguments];
  static int num_listed;
  static int num_inactive_listed;
};

// One scalar argument of a separable call: the value of a parameter element
// with its global number (0: a constant of the call).
class funnel_init_df1b2variable : public df1b2variable, public funnel_init_var {
 public:
  funnel_init_df1b2variable(double value, int global_number);

  void xinit(init_df1b2vector& y, int& ii) override;
  void set_value(const init_df1b2vector& y, const int& ii, const df1b2variable& pen) override;
  void set_index(imatrix& M, int& ii) override;
  int nvar_calc() override { return 1; }
  void set_constant() override;

 private:
  double value_;
  int global_number_;
};
