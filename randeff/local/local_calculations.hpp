// Local calculations: a term of a second-order objective that depends on
// only a few variables of the main calculation is computed on local
// independents standing for those few, on a tape of its own (the local
// tape) and with blocks from a pool sized for them, so that its
// intermediates carry few derivatives. At its end the local result's first
// derivatives are carried to the main result by the chain rule.
//
// The registries (of local independents and dependents) hold at most
// max_local_variables entries each, more end the run with a message, and
// end_local_calculations empties them, so repeated calculations never
// overflow them.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "df1b2/df1b2vector.hpp"

class df1b2_gradlist;
class imatrix;
class local_dep_df1b2variable;

inline constexpr int max_local_variables = 200;

// The local independents that a replay pass rebuilds from a record: value
// and the main variable's first derivatives.
class local_init_pass1_var {
 public:
  virtual ~local_init_pass1_var() = default;
  virtual void allocate() = 0;
  virtual void dot_calcs(local_dep_df1b2variable& d, int k) = 0;
  virtual void set_dot(int k) = 0;
  virtual int nvar_calc() = 0;

  void add_to_list();
  // set_dot(k) of the k-th registered independent (from 0).
  static void set_dot_all();
  static int nvarcalc_all();
  // The start of a local calculation: the local tape and a pool for the
  // registered independents, each given its block.
  static void allocate_all();

  static local_init_pass1_var* list[max_local_variables];
  static int num_vars;
  static int num_active_parameters;
};

class local_init_pass1_df1b2variable : public local_init_pass1_var, public df1b2variable {
 public:
  // Registers itself, standing for the value x whose first derivatives in
  // the main calculation are pu (may be null when no chain rule follows).
  // It has no block until allocate(), which takes one from the local pool
  // and puts x in it: a block taken here would come from the main pool and
  // be lost when the local one replaces it.
  local_init_pass1_df1b2variable(double x, double* pu);
  // A block from the current pool, holding x.
  void allocate() override;
  void dot_calcs(local_dep_df1b2variable& d, int k) override;
  void set_dot(int k) override { u_dot[k] = 1.0; }
  int nvar_calc() override { return 1; }

 private:
  double xu;
  double* pu;
};

// The local results and the main variables they stand for.
class local_dep_var {
 public:
  int index = -1;  // place in list, -1 when inactive

  virtual ~local_dep_var() = default;
  virtual void allocate() = 0;
  virtual void deallocate() = 0;
  virtual void set_index(imatrix& m, int& ii) = 0;
  virtual int nvar_calc() = 0;

  void add_to_list();
  void add_to_inactive_list();
  static void allocate_all();
  static void deallocate_all();
  static int nvarcalc_all();

  static local_dep_var* list[max_local_variables];
  static local_dep_var* inactive_list[max_local_variables];
  static int num_vars;
  static int num_inactive_vars;
};

class local_dep_df1b2variable : public local_dep_var, public df1b2variable {
 public:
  // The local result without a block; a new main variable (owned) in the
  // current pool.
  local_dep_df1b2variable();
  // The local result made by df1b2variable's default constructor, standing
  // for no main variable (p is null, so it cannot be assigned to); pu1 and
  // pu2 are kept for the caller.
  local_dep_df1b2variable(double* pu1, double* pu2);
  // The local result without a block, standing for the main variable g (not
  // owned); g's value is kept in xu.
  explicit local_dep_df1b2variable(const df1b2variable& g);
  ~local_dep_df1b2variable() override;
  local_dep_df1b2variable(const local_dep_df1b2variable&) = delete;
  local_dep_df1b2variable& operator=(const local_dep_df1b2variable&) = delete;

  // The local result = x; the main variable takes its value and, through
  // the local independents, its first derivatives.
  local_dep_df1b2variable& operator=(const df1b2variable& x);

  void allocate() override { df1b2variable::allocate(); }
  void deallocate() override { df1b2variable::deallocate(); }
  void set_index(imatrix& m, int& ii) override;
  int nvar_calc() override { return 1; }

  df1b2variable* p;  // the main variable
  // What the (double*, double*) constructor was given; nothing here reads them.
  double* pu1 = nullptr;
  double* pu2 = nullptr;
  // The main variable's value when it was given to the constructor.
  double xu = 0.0;

 private:
  bool owns_p_;
  int position_ = 0;
};

// A local result that is a vector, standing for the main vector pv: its
// elements have no blocks until assigned. How its elements get and give up
// blocks is left to the class derived from it.
class local_dep_df1b2vector : public local_dep_var, public df1b2vector {
 public:
  // Registers itself; elements over v's bounds, without blocks.
  explicit local_dep_df1b2vector(const df1b2vector& v);

  // m(ii, 2) = ii for each element of pv, ii advanced by one each.
  void set_index(imatrix& m, int& ii) override;
  int nvar_calc() override { return pv->size(); }

  df1b2vector* pv;  // the main vector
};

// A local independent of a local calculation standing for a main variable
// (the local tester's arguments): its df1b2variable part is the local
// variable, which gets its block and value when the calculation starts.
class local_init_var {
 public:
  virtual ~local_init_var() = default;
  virtual void allocate(int k) = 0;
  virtual void dot_calcs(local_dep_df1b2variable& d, int k) = 0;
  virtual int nvar_calc() = 0;

  void add_to_list();
  // The start of a local calculation (as local_init_pass1_var::allocate_all),
  // local independent k (from 0) taking direction k.
  static void allocate_all();
  // dot_calcs(d, k) of each registered local independent.
  static void dot_calcs_all(local_dep_df1b2variable& d);
  // The end: the local dependents' blocks given up, the registries emptied,
  // the main tape and pool back, recording on.
  static void end_local_calculations();

  static local_init_var* list[max_local_variables];
  static int num_vars;
  static int num_active_parameters;
};

class local_init_df1b2variable : public local_init_var, public df1b2variable {
 public:
  // Stands for m; not registered (the calculation that uses it registers it).
  explicit local_init_df1b2variable(const df1b2variable& m);
  local_init_df1b2variable(const local_init_df1b2variable& other);

  void allocate(int k) override;
  void dot_calcs(local_dep_df1b2variable& d, int k) override;
  int nvar_calc() override { return 1; }

  const df1b2variable* main_variable;
};

// The local tape, created on first use ("lf1b2list1").
df1b2_gradlist& local_tape();
