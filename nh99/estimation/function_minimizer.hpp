// The second base of every model's parameter class: the minimisers' settings
// and results, the flags the estimation driver and the analyses exchange, and
// the one gradient_structure of the program, which the constructor creates so
// that the model's parameter objects, constructed after it, can use the engine.
// The virtual hooks are how the framework calls the model; the driver (run,
// phase loop, quasi-Newton block), the alternative minimisers and the analyses
// are members so a model may call or replace them.
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "engine/independent_variables.hpp"
#include "minimizers/minimizer_settings.hpp"
#include "strings/adstring.hpp"
#include "strings/adstring_array.hpp"
#include "variables/prevariable.hpp"

class ad_comm;
class fmm_control;
class gradient_structure;
class laplace_approximation_calculator;

class function_minimizer {
 public:
  // ---- State, in declaration order ----
  dmatrix* negdirections;  // negative-curvature directions found by the Hessian analysis; owned
  laplace_approximation_calculator* lapprox;  // the Laplace calculator; owned; null without random effects
  dvector* multinomial_weights;  // set by set_multinomial_weights; owned
  int spminflag;      // the Hessian analysis asks for another minimisation
  int repeatminflag;  // repeat flag of the minimisation loop
  int mcmc2_flag;     // 1 when the chain was asked for with -mcmc2
  int robust_hybrid_flag;
  // Settings copied into each quasi-Newton block (defaults: estimation_defaults
  // of minimizer_settings.hpp), and its results copied back.
  int ifn;             // evaluations of the last block
  int maxfn;           // evaluation limit per block
  int iprint;          // report interval in iterations
  double crit;         // convergence criterion on the largest gradient component
  int imax;            // evaluations within one line search
  double dfn;          // expected decrease for the first step
  int iexit;           // exit code of the last block (an iexit_code of fmm.hpp)
  int ihflag;          // the last block stopped at the line-search limit
  int ihang;           // the last block stopped for lack of progress
  int scroll_flag;     // display mode of the progress table
  int maxfn_flag;      // the last block stopped at the evaluation limit
  int quit_flag;       // 0, 'Q' (81) or 'N' (78): how the user left the last block
  double min_improve;  // least improvement over ten iterations; 0 switches the test off
  double ffbest;       // best objective value of the last block
  gradient_structure* pgs;  // the engine; owned
  adstring_array param_labels;
  ivector param_size;

  // ---- Statics, one set for the program ----
  static dvector convergence_criteria;          // per-phase criteria from -crit
  static dvector maximum_function_evaluations;  // per-phase limits from -maxfn
  static int random_effects_flag;
  static int negative_eigenvalue_flag;
  static int test_trust_flag;
  static int inner_opt_flag;  // set while the random-effects inner optimisation evaluates
  static int have_constraints;
  static int first_hessian_flag;
  static int sd_flag;
  static adstring user_data_file;
  static adstring user_par_file;

  // Reads -ams, -cbs and -gbs, then creates the engine with arrmblsize bytes
  // of array memory (100000 when 0). Opens "fmin.log".
  explicit function_minimizer(long arrmblsize);
  function_minimizer(const function_minimizer&) = delete;
  function_minimizer& operator=(const function_minimizer&) = delete;

  // ---- Virtual hooks, in table order ----
  virtual void AD_uf_inner() {}
  virtual void AD_uf_outer() {}
  virtual void user_function() {}
  virtual void userfunction() = 0;
  virtual void allocate() {}
  virtual void report() {}
  // Random-effects hooks: a model that uses them must define them; these stop.
  virtual dvariable user_randeff(const dvar_vector& x);
  virtual dvar_vector user_dfrandeff(const dvar_vector& x);
  virtual dvar_matrix user_d2frandeff(const dvar_vector& x);
  // Deletes multinomial_weights, lapprox, the engine and negdirections.
  virtual ~function_minimizer();
  virtual void other_calculations() {}
  virtual void final_calcs() {}
  virtual void minimize();
  virtual void constraints_minimize() {}
  virtual void between_phases_calculations() {}
  virtual void set_runtime() {}
  virtual void set_runtime_maxfn(const char* s);
  virtual void set_runtime_crit(const char* s);
  virtual void* mycast() { return static_cast<void*>(this); }
  virtual void begin_df1b2_funnel() {}
  virtual void end_df1b2_funnel() {}
  virtual void setup_quadprior_calcs() {}
  virtual void report_function_minimizer_stats() {}

  // ---- Set-up and evaluation ----
  // Position of option on the command line with value = its first argument,
  // or -1 (and a message when the option has no argument, or one beyond the
  // range of an int, which would otherwise wrap into another number).
  int get_option_number(const char* option, const char* message, int& value);
  // userfunction plus, with a separable Laplace calculator, its separable terms.
  void pre_userfunction();

  // ---- The run ----
  void computations(int argc, char** argv);
  int computations1(int argc, char** argv);
  void computationsx(int argc, char** argv);
  void computations();
  void mcmc_computations();
  void pvm_master_mcmc_computations();
  void pvm_slave_mcmc_computations();
  static void write_banner_stuff();
  void test_mcmc_options_window();
  void calljunk(double) {}
  void extra_random_effects_generator2() {}

  // ---- Minimisers ----
  // The settings a quasi-Newton block or profile pass hands its minimiser
  // object: the seven of minimizer_settings as they stand here, crit replaced
  // by a non-zero crit_override, then the current phase's usable entries of
  // the -crit and -maxfn lists (the lists win over the override, which wins
  // over crit).
  minimizer_settings block_settings(int crit_override) const;
  // The exit state of a finished minimisation: iexit, ihflag, ihang,
  // maxfn_flag and quit_flag from its minimiser object.
  void take_exit_state(const fmm_control& c);
  void quasi_newton_block(int nvar, int crit, independent_variables& x, const dvector& g,
                          const double& f);
  // The block of the master of a parallel run: each return of the minimiser
  // goes to the slaves, and each evaluation adds their parts.
  void quasi_newton_block_pvm_master(int nvar, int crit, independent_variables& x,
                                     const dvector& g, const double& f);
  // The master's block of a random-effects model: each return of the
  // minimiser goes to the slaves, and each evaluation is the Laplace
  // calculator's, which the slaves follow.
  void quasi_newton_block_pvm_master_random_effects(int nvar, int crit, independent_variables& x,
                                                    const dvector& g, const double& f);
  void limited_memory_quasi_newton(const independent_variables& x, int m);
  void limited_memory_quasi_newton(double& f, const independent_variables& x, int m, int quiet,
                                   int maxfn, double crit);
  void set_initial_simplex(const dmatrix& p, const dvector& y, int nvar, const dvector& x,
                           double delta);
  void adamoeba(const dmatrix& p, const dvector& y, int nvar, double ftol, int maxfn);
  double amxxx(const dmatrix& p, const dvector& y, const dvector& psum, int ndim, int ihi,
               double fac);
  // Shifted-Hessian step of random-effects models (the random-effects library's
  // entry; a model without random effects leaves the point where it is).
  void trust_region_update(int nvar, int unused, independent_variables& x, const dvector& g,
                           const double& f);

  // ---- Parallel evaluation (parallel/) ----
  // On the master: f and g(1..nvar) at x, the slaves' parts included (the
  // evaluation step sends them x and adds their parts); the second form
  // switches recording off and computes f alone.
  void pvm_master_function_evaluation(double& f, independent_variables& x, const dvector& g,
                                      int nvar);
  void pvm_master_function_evaluation_no_derivatives(double& f, independent_variables& x,
                                                     int nvar);
  // On a slave: every evaluation the master asks for, its own part of it and
  // its share of the master's reverse sweep, until the master's stop command.
  void function_evaluation_block_pvm_slave();
  // The same for a random-effects model: the slave follows every step of the
  // master's Laplace calculator (defined with the random-effects library).
  void function_evaluation_block_pvm_slave_random_effects();

  // ---- Objective values for the Monte Carlo code ----
  double get_monte_carlo_value(int nvar, const independent_variables& x);
  double get_monte_carlo_value(int nvar, const independent_variables& x, dvector& g);
  double get_monte_carlo_value(int nvar, const dvector& x);
  double get_hybrid_monte_carlo_value(int nvar, const independent_variables& y, dvector& g);
  double pvm_master_get_monte_carlo_value(int, const dvector&) { return 0.0; }
  void pvm_slave_get_monte_carlo_value(int) {}
  // Replays the draws saved by -mcsave.
  void mcmc_eval();

  // ---- Post-estimation analyses ----
  void hess_routine();
  void hess_routine_noparallel();
  void hess_routine_and_constraint(int iprof, const dvector& g, const dvector& fg);
  void hess_routine_random_effects();
  void depvars_routine();
  void hess_inv();
  void sd_routine();
  // Profile minimisation, Hessian determinants, random-effects covariance.
  void prof_minimize(int iprof, double sigma, double target, double& fprof, int stop,
                     double global_min, double& penalty, double& weight);
  void get_particular_grad(int iprof, int nvar, const dvector& g_f, const dvector& g_p);
  // Log-determinants of the written Hessian. A file that cannot be used ends
  // the run; when the exit hook returns instead, they are not a number.
  double unrestricted_hess_determinant();
  double hess_determinant(int stop);
  double projected_hess_determinant(const dvector& g, int stop);
  double projected_hess_determinant(const dvector& g, int stop, const dvector& scale,
                                    double& lgram);
  dmatrix dep_hess_routine(const dvariable& dep);
  void get_bigS(int ndvar, int nvar1, int nvar, dmatrix& S, dmatrix& B, dvector& scale);
  void useless(const double&) {}
  // Likelihood profiles.
  void likeprof_routine(double ffbest);
  void normalize_posterior_distribution(double udet, const dvector& siglevel,
                                        const std::ofstream& ofs2, int num_pp,
                                        const dvector& all_values, const dmatrix& actual_value,
                                        double global_min, int offset, const dmatrix& lprof,
                                        const dmatrix& ldet, const dmatrix& xdist,
                                        const dmatrix& penalties);
  // Monte Carlo and MCMC.
  void monte_carlo_routine();
  void mcmc_routine(int nmcmc, int iseed0, double dscale, int restart_flag);
  void hybrid_mcmc_routine(int nmcmc, int iseed0, double dscale, int restart_flag);
  void pvm_master_mcmc_routine(int, int, double, int) {}
  void pvm_slave_mcmc_routine() {}

  // ---- Random-effects members defined with the random-effects library ----
  void prof_minimize_re(int i, double sigma, double new_value, const double& fprof,
                        int underflow_flag, double global_min, const double& penalties,
                        const double& final_weight);
  dvariable random_effects_maximization(const dvar_vector& v);
  dvariable do_gauss_hermite_integration();
  dvariable do_gauss_hermite_integration_multi();
  void pre_user_function();
  // A new Laplace calculator for the nfixed active fixed effects of this
  // phase and the model's random effects, replacing the one there was.
  void build_laplace_calculator(int nfixed);
  // The Laplace approximation and its gradient at the fixed effects x.
  double laplace_objective_and_gradient(const dvector& x, dvector& g);

  // ---- Hooks around the separable calls of a random-effects objective ----
  static int inner_opt() { return inner_opt_flag; }
  void get_function_difference();
  void begin_gauss_hermite_stuff();
  void end_gauss_hermite_stuff();
  void start_get_importance_sampling_comnponent();
  void end_get_importance_sampling_comnponent();
  void other_separable_stuff_begin();
  void other_separable_stuff_end();
  void set_multinomial_weights(dvector& w);
  void begin_funnel_stuff();
  void end_df1b2_funnel_stuff();
};

// Writes "is_diagnostics" when the calculator asks for importance-sampling
// diagnostics (nothing otherwise).
void print_is_diagnostics(laplace_approximation_calculator* lapprox);

// The array memory size in bytes that a model program's main passes to the
// engine; 0 until a model sets it (main then uses 150000).
extern long arrmblsize;

// Hooks of parallel runs, empty: a model reads its share of the objective
// from parallel_rank() and number_of_slaves() (parallel/message_transport.hpp).
void admaster_slave_variable_interface();
void admaster_slave_variable_interface(const ad_comm& mp);
