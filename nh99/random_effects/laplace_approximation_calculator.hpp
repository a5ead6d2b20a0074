// The Laplace approximation over the random effects of a model, declared once
// for the whole system and here, in the framework, because the framework's
// driver and hooks read and write its fields: this header is where the
// framework and the random-effects library meet. The library (which stands
// on the framework) defines the members, and the framework reaches the ones
// it needs through the library's entry points (random_effects_entry_points.hpp),
// which making a calculator installs: only code that links the library makes
// one, and a model without random effects never does. Also
// declared here: the Gauss-Hermite state the separable-call hooks write into,
// and the shape record of nested calls.
#pragma once

#include <functional>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/multi_index.hpp"
#include "minimizers/fmm.hpp"
#include "random_effects/init_df1b2vector.hpp"
#include "random_effects/random_effects_entry_points.hpp"

class banded_symmetric_dmatrix;
class d3_array;
class dcompressed_triplet;
class df1b2variable;
class dvar3_array;
class function_minimizer;
class laplace_approximation_calculator;
class mode_block_hessians;
struct separable_block_room;

// Gauss-Hermite nodes and weights, and the per-call objective values at the
// nodes, filled while the calculator's in_gauss_hermite is set.
class gauss_hermite_stuff {
 public:
  dvar_matrix values;  // row i: separable call i at each node (or node tuple)
  dvector nodes;  // 1..P
  dvector weights;  // 1..P
  int node_index;  // the node being evaluated (single-effect case)
  multi_index* node_tuple;  // the node tuple being evaluated (multi-effect case), or null; owned

  // Empty state: no nodes, no values.
  gauss_hermite_stuff() : node_index(0), node_tuple(nullptr) {}
  // The P nodes and weights of the rule for a standardised random effect;
  // the calculator's gh_dimension becomes the most random effects of one
  // call (counts(i) for call i), and each of the calls has a values row with
  // a column for every node tuple of that many digits.
  gauss_hermite_stuff(laplace_approximation_calculator* calculator, int points, int calls,
                      const ivector& counts);
  ~gauss_hermite_stuff() { delete node_tuple; }
  gauss_hermite_stuff(const gauss_hermite_stuff&) = delete;
  gauss_hermite_stuff& operator=(const gauss_hermite_stuff&) = delete;

  // The column of values being evaluated: the tuple's offset + 1 when there
  // is a tuple, else the node number.
  int current_node() const { return node_tuple != nullptr ? node_tuple->get_offset() + 1 : node_index; }
};

// The tree of nested separable calls seen in one evaluation.
class nested_calls_shape {
 public:
  nested_calls_shape() = default;
  ~nested_calls_shape();
  nested_calls_shape(const nested_calls_shape&) = delete;
  nested_calls_shape& operator=(const nested_calls_shape&) = delete;
};

class laplace_approximation_calculator {
 public:
  int zero_start_flag = 0;
  dvector* importance_sampling_values = nullptr;
  dvector* importance_sampling_weights = nullptr;
  int is_diagnostics_flag = 0;  // non-zero: the phase loop writes "is_diagnostics"
  imatrix* calling_set = nullptr;
  int num_separable_calls = 0;  // the counter of separable calls within an evaluation
  int separable_call_number = 0;
  ivector* local_re_counts = nullptr;
  ivector* local_fe_counts = nullptr;
  int is_mixture_flag = 0;
  int gauss_hermite_points = 0;
  int in_gauss_hermite = 0;  // set while the Gauss-Hermite nodes are evaluated
  int gh_dimension = 0;
  dvector* separable_function_values = nullptr;  // per separable call, its contribution
  gauss_hermite_stuff* gh = nullptr;
  dvar_matrix* separable_is_values = nullptr;  // importance-sampling components: (call, sample)
  d3_array* block_diagonal_hessian = nullptr;
  d3_array* block_diagonal_work = nullptr;
  dvar3_array* block_diagonal_ch = nullptr;
  d3_array* block_diagonal_dux = nullptr;
  imatrix* block_diagonal_re_list = nullptr;
  imatrix* block_diagonal_fe_list = nullptr;
  d3_array* block_diagonal_hessian_adjoint = nullptr;
  dvar3_array* block_diagonal_vhessian = nullptr;
  dvector banded_x_adjoint;
  double inner_crit = 1e-6;  // criterion of the per-block quasi-Newton searches
  // The largest gradient component by the random effects that the last
  // Newton or block-diagonal Laplace pass met (infinite for a block that is
  // not positive definite, or a component that is not finite; in a trial
  // pass, of the random effects its step moved).
  double max_separable_g = 0.0;
  ivector variable_call_counts;
  int detection_done_flag = 0;
  int newton_debug_flag = 0;
  function_minimizer* pmin = nullptr;
  int block_diagonal_flag = 0;
  int bandwidth = 0;
  int num_fixed_effects = 0;
  int num_random_effects = 0;
  int max_newton_steps = 50;  // Newton steps of a search for the mode (-nr N)
  // How a block-diagonal search for the mode starts: 0 before any mode is
  // found, and with the block quasi-Newton search; 1 once one is, with
  // Newton steps from the last mode, for as long as one step finds the next
  // one (as it does for an objective quadratic in the random effects); -1
  // after it did not, with the quasi-Newton search, which costs less than
  // the Newton steps of a curved objective.
  int newton_from_mode_flag = 0;
  // The calls' Hessian blocks at the last mode, kept by the block-diagonal
  // Laplace pass for the next search (owned).
  mode_block_hessians* mode_hessians = nullptr;
  // The Laplace passes tried in place of the secant search's last
  // evaluation that found the mode, and those that did not (which the
  // evaluation would have found short of it).
  int trial_pass_hits = 0;
  int trial_pass_misses = 0;
  // The last evaluation of a block-diagonal Laplace or Gauss-Hermite
  // estimate that found its mode: the fixed effects, the mode, the value and
  // the gradient.
  struct evaluation_record {
    std::vector<double> x;
    std::vector<double> u;
    std::vector<double> g;
    double f = 0.0;
    bool valid = false;
  } last_evaluation;
  // Set by the end of a phase, which asks for the point the minimiser
  // accepted, most often that of its last evaluation; the evaluation that
  // follows clears it.
  bool may_repeat_last_evaluation = false;
  // While a trial pass runs, the step that led to the point it tries: the
  // pass measures the gradient of the random effects that step moved, as
  // the search's last evaluation found the others at their mode.
  const dvector* trial_step = nullptr;
  // Room for one separable call's dense work in the block-diagonal passes,
  // reused from call to call (owned).
  separable_block_room* block_room = nullptr;
  int num_importance_samples = 0;  // 0: no importance sampling
  dmatrix epsilon;  // row k: the standard-normal draws of sample k
  int hesstype = 0;  // 2 block diagonal (separable), 3 banded, 4 full
  // What the structure detection found (the one reader of hesstype beside
  // the table of estimates, choice_of): any layout at all, and a
  // block-diagonal one. Inline, for the framework's programs that have no
  // random effects and so no random-effects library.
  bool layout_detected() const { return hesstype >= 2 && hesstype <= 4; }
  bool block_diagonal_layout() const { return hesstype == 2; }
  int nr_state_flag = 0;
  // Set when the block search found no mode, or it or a separable pass met
  // values that are not finite (at a random effect's bound, say): the
  // evaluation has failed.
  int block_evaluation_failed = 0;
  int is_funnel_groups = 0;
  banded_symmetric_dmatrix* banded_hessian = nullptr;
  banded_symmetric_dmatrix* banded_hessian_adjoint = nullptr;
  ivector* sparse_position = nullptr;
  int sparse_count = 0;
  int sparse_adjoint_count = 0;
  dcompressed_triplet* sparse_hessian = nullptr;
  dcompressed_triplet* sparse_hessian_adjoint = nullptr;
  fmm inner_fmm;  // num_random_effects variables
  fmm outer_fmm;  // num_fixed_effects variables
  dvector laplace_gradient;
  dvector is_gradient;
  dvector banded_u_adjoint;
  dvector uhat;
  dvector grad_u;
  dvector* xu_input = nullptr;
  dvector* xu_output = nullptr;
  dvector newton_step;
  dmatrix hessian;
  imatrix* separable_re_lists = nullptr;
  dmatrix hessian_adjoint;
  init_df1b2vector df1b2_parameters;
  // Banded and full structure: d2g/du dx summed over the calls at the mode
  // (random-effect rows 1..num_random_effects, fixed-effect columns).
  dmatrix banded_dux;
  // Read and written by the framework's evaluation wrapper and its hooks.
  int num_separable_values = 0;  // separable function values summed after an evaluation
  int separable_call_level = 0;  // nesting depth of the current separable call
  ivector level_call_counts;  // per level: calls under the current enclosing call
  ivector level_call_totals;  // per level: all calls at that level
  int is_sample_number = 0;  // the importance sample being evaluated
  int calculation_stage = 0;  // 2 while importance samples are evaluated
  int dependent_pass_flag = 0;  // set while reported-quantity derivatives are computed
  nested_calls_shape nested_shape;

  static int saddlepointflag;
  static int sparse_hessian_flag;
  static int print_importance_sampling_weights_flag;
  static int where_are_we_flag;
  static dvar_vector* variance_components_vector;

  // Sized for nfixed fixed and nrandom random effects (the two minimiser
  // objects among the members); everything else starts empty or 0.
  laplace_approximation_calculator(int nfixed, int nrandom, int /*unused*/, int /*ntotal*/,
                                   function_minimizer* m)
      : banded_x_adjoint(1, nfixed),
        pmin(m),
        num_fixed_effects(nfixed),
        num_random_effects(nrandom),
        inner_fmm(nrandom),
        outer_fmm(nfixed),
        laplace_gradient(1, nfixed),
        is_gradient(1, nfixed),
        banded_u_adjoint(1, nrandom),
        uhat(1, nrandom),
        newton_step(1, nrandom) {
    install_random_effects_entries(random_effects_library_entries());
    uhat.initialize();
    newton_step.initialize();
  }
  ~laplace_approximation_calculator();
  laplace_approximation_calculator(const laplace_approximation_calculator&) = delete;
  laplace_approximation_calculator& operator=(const laplace_approximation_calculator&) = delete;

  // The approximation at the fixed effects x; f receives its value, the
  // result is its gradient with respect to x.
  dvector operator()(const dvector& x, const double& f, function_minimizer* pmin);
  void build_up_nested_shape();
  void check_hessian_type(function_minimizer* pmin);
  void check_hessian_type2(function_minimizer* pmin);
  void get_hessian_components_banded_lme(function_minimizer* pmin);
  void check_for_need_to_reallocate(int n);
  void do_separable_stuff_hessian_type_information();
  void do_separable_stuff_newton_raphson_banded(df1b2variable& ff);
  void do_separable_stuff_laplace_approximation_banded(df1b2variable& ff);
  dvector get_newton_raphson_info_banded(function_minimizer* pmin);
  double evaluate_function(double& f, const dvector& u, function_minimizer* pmin);
  double evaluate_function(double& f, const dvector& u, dvector& g, function_minimizer* pmin);
  double evaluate_function_no_derivatives(const dvector& u, function_minimizer* pmin);
  void default_calculations_parallel_slave(const dvector& x, const double& f,
                                           function_minimizer* pmin);
  void get_newton_raphson_info_slave(function_minimizer* pmin);

  // ---- Members only the random-effects library calls ----
  // What one separable call contributes, by block_diagonal_flag; f is the
  // call's value recorded on the second-order tape.
  void do_separable_stuff(df1b2variable& f);
  void do_separable_stuff_newton_raphson_block_diagonal(df1b2variable& f);
  void do_separable_stuff_laplace_approximation_block_diagonal(df1b2variable& f);
  // Adds to xu_output, at each call's fixed effects, (H^-1 uv) D with the
  // call's random-effects block H, its cross block D and uv the call's
  // entries of xu_input; both vectors are indexed by global parameter number.
  void do_separable_stuff_x_u_block_diagonal(df1b2variable& f);
  void get_block_diagonal_hessian(df1b2variable& f);
  // 1/2 log det H (or its weighted form) and its derivative by the entries of H.
  dmatrix get_gradient_for_hessian_calcs(const dmatrix& H, double& value);
  // The mode of the random effects at the fixed effects the model holds.
  dvector get_uhat_quasi_newton_block_diagonal(const dvector& x, function_minimizer* pmin);
  dvector get_uhat_quasi_newton_qd(const dvector& x, function_minimizer* pmin);
  // The model-trust step from uhat with Hessian H and gradient g there, from
  // the step length lambda; and the direction of length about 1 that
  // minimises the quadratic model for one step length (s: its start and result).
  dvector local_minimization(dvector& s, dmatrix& H, dvector& g, double lambda);
  dvector local_minimization_routine(dvector& s, dmatrix& H, dvector& g, double lambda);
  // Newton steps on every block from uhat until the largest gradient
  // component is at most newton_gradient_tolerance; the largest reached.
  double refine_uhat_newton_block_diagonal(function_minimizer* pmin);
  // With newton_from_mode_flag 1, Newton steps from the random effects the
  // model holds: true when they found the mode (uhat), else false with the
  // random effects and uhat back where they were. Either way the flag
  // becomes -1 unless one step found it.
  bool newton_from_previous_mode(function_minimizer* pmin);
  // With the blocks of the last mode kept (mode_hessians), steps from the
  // random effects the model holds with those blocks, corrected by the
  // gradients' changes, on first-order evaluations alone: true when they
  // reached a largest gradient component of newton_gradient_tolerance (the
  // mode, in uhat); else false with the random effects and uhat back where
  // they were. trial_pass, where given, runs the Laplace pass at the random
  // effects the model holds and says whether they are the mode (its results
  // then stand); the search may try it in place of its last evaluation.
  bool secant_search_from_last_mode(function_minimizer* pmin, const std::function<bool()>& trial_pass);
  // Whether the refinement, which ended with largest, found the mode of a
  // block-diagonal structure (with a message when it did not).
  bool block_diagonal_mode_found(double largest) const;
  // One pass of the model's second-order evaluation with the given flag.
  void separable_pass(int flag, function_minimizer* pmin);
  // Adds to is_gradient, per call k, the derivative by the fixed effects of
  // the sum of block_diagonal_hessian_adjoint(k) times the call's Hessian
  // block, the mode's dependence on the fixed effects included.
  void do_separable_stuff_laplace_approximation_importance_sampling_adjoint(df1b2variable& f);

  // ---- Gauss-Hermite quadrature of each call's integral (gh set) ----
  // Nodes centred at the mode uhat and scaled by the Cholesky factor of the
  // inverse of each call's Hessian block.
  // The quadrature estimate at fixed effects x and random effects u0 (the
  // mode), with the blocks of block_diagonal_hessian: xadjoint(1..n_x) and
  // uadjoint(1..n_u) receive its derivatives by x and u0, and
  // block_diagonal_hessian_adjoint its derivatives by the blocks' entries.
  // The first form takes calls with one random effect at most, on the nodes;
  // the multi form calls with several, on the tuples of gh_dimension nodes.
  double do_gauss_hermite_block_diagonal(const dvector& x, const dvector& u0, dvector& xadjoint,
                                         dvector& uadjoint, function_minimizer* pmin);
  double do_gauss_hermite_block_diagonal_multi(const dvector& x, const dvector& u0,
                                               dvector& xadjoint, dvector& uadjoint,
                                               function_minimizer* pmin);

  // ---- The banded and full structures ----
  void allocate_shared_effects_storage();
  // The sparse form of the full Hessian (-shess) over the pairs of random
  // effects that share a call, from separable_re_lists.
  void allocate_sparse_hessian();
  void do_separable_stuff_laplace_approximation_banded_adjoint(const df1b2variable& f);
  // Newton steps from uhat to the mode, which uhat and the model's random
  // effects then hold; failed = 1 (with a message) when it was not found.
  void do_newton_raphson_state_space(function_minimizer* pmin, double, int& failed);
  // The mode of a banded or full structure by the Newton iteration, from the
  // model's random effects (start keeps them), and at it the Laplace pass:
  // H (the priors' terms included), the calls' values, laplace_gradient and
  // banded_dux. False, with failed set, when no mode was found.
  bool shared_effects_mode_and_hessian(function_minimizer* pmin, dvector& start, int& failed);
  // A failed evaluation: the random effects back at start (a search that
  // found no mode may have run far away), failed set, the failed-trial value.
  double give_up_shared_effects(const dvector& start, int& failed);
};

// Set by the -lapqd option of the phase loop.
extern int ADqd_flag;
