// The split of the separable passes over the processes of a parallel run and
// the combination of their parts (see the header). The master adds the
// slaves' shares in rank order, so a run gives the same numbers every time;
// each call's Newton step and value come from one process alone, so the mode
// and the objective are those of one process exactly, and only the sums of
// log-determinant terms and gradients differ from it by their order.
#include "laplace/split_calls.hpp"

#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "containers/d3_array.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/funnel_init_var.hpp"
#include "laplace/random_effects_scope.hpp"
#include "parallel/message_transport.hpp"
#include "parallel/parallel_messages.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

int processes() { return number_of_slaves() + 1; }

bool master_with_slaves() {
  return current_parallel_mode() == parallel_master && number_of_slaves() > 0;
}

// Newton steps, Laplace terms and covariance blocks: the passes whose calls
// are split.
bool split_pass(int flag) {
  return flag == separable_pass_code::newton_step || flag == separable_pass_code::laplace_terms ||
         flag == separable_pass_code::hessian_blocks;
}

bool splitting(const laplace_approximation_calculator& calc, int flag) {
  return processes() > 1 && calc.block_diagonal_layout() && split_pass(flag);
}

int owner_of_call(int k) { return (k - 1) % processes(); }

message_transport& transport() { return *installed_message_transport(); }

// v over all processes: its first summed elements added, the others their
// largest value. Every process ends with the master's result.
void combine(std::vector<double>& v, std::size_t summed) {
  const int n = static_cast<int>(v.size());
  if (parallel_rank() != 0) {
    transport().send(0, message_tag::partial_sums, v.data(), n);
    transport().receive(0, message_tag::combined, v.data(), n);
    return;
  }
  std::vector<double> share(v.size());
  for (int s = 1; s < processes(); ++s) {
    transport().receive(s, message_tag::partial_sums, share.data(), n);
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i] = i < summed ? v[i] + share[i] : std::fmax(v[i], share[i]);
    }
  }
  for (int s = 1; s < processes(); ++s) transport().send(s, message_tag::combined, v.data(), n);
}

// Each process stepped its own calls' random effects, the others' entries
// are zero: the steps summed, and of each flag the largest of the processes'.
void combine_steps(dvector& step, std::initializer_list<double*> flags) {
  const int n = step.indexmax();
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) v[static_cast<std::size_t>(i - 1)] = step(i);
  for (const double* flag : flags) v.push_back(*flag);
  combine(v, static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) step(i) = v[static_cast<std::size_t>(i - 1)];
  std::size_t next = static_cast<std::size_t>(n);
  for (double* flag : flags) *flag = v[next++];
}

// The Newton steps and the largest gradient component.
void combine_newton_steps(laplace_approximation_calculator& calc) {
  combine_steps(calc.newton_step, {&calc.max_separable_g});
}

// The calls' values (each from its own process, zero elsewhere), the
// log-determinant terms and the gradient by the fixed effects, summed; the
// largest gradient component by the random effects, and whether a call's
// block failed, from every process.
void combine_laplace_terms(laplace_approximation_calculator& calc) {
  dvector& values = *calc.separable_function_values;
  dvector& gradient = calc.laplace_gradient;
  std::vector<double> v;
  for (int i = values.indexmin(); i <= values.indexmax(); ++i) v.push_back(values(i));
  v.push_back(initial_df1b2params::cobjfun);
  for (int i = gradient.indexmin(); i <= gradient.indexmax(); ++i) v.push_back(gradient(i));
  const std::size_t summed = v.size();
  v.push_back(calc.max_separable_g);
  v.push_back(calc.block_evaluation_failed);
  combine(v, summed);
  std::size_t next = 0;
  for (int i = values.indexmin(); i <= values.indexmax(); ++i) values(i) = v[next++];
  initial_df1b2params::cobjfun = v[next++];
  for (int i = gradient.indexmin(); i <= gradient.indexmax(); ++i) gradient(i) = v[next++];
  calc.max_separable_g = v[next++];
  calc.block_evaluation_failed = static_cast<int>(v[next]);
}

// Every cell of the covariance blocks of the calls of process p, in call
// order: the Hessian block, the cross block, and the lists of the call's
// random and fixed effects.
template <class Visit>
void visit_blocks_of(laplace_approximation_calculator& calc, int p, Visit visit) {
  for (int k = 1; k <= calc.num_separable_calls; ++k) {
    const int nr = (*calc.local_re_counts)(k);
    if (owner_of_call(k) != p || nr == 0) continue;
    const int nf = (*calc.local_fe_counts)(k);
    dmatrix& H = (*calc.block_diagonal_hessian)(k);
    dmatrix& D = (*calc.block_diagonal_dux)(k);
    ivector& re = (*calc.block_diagonal_re_list)(k);
    ivector& fe = (*calc.block_diagonal_fe_list)(k);
    for (int a = 1; a <= nr; ++a) {
      for (int b = 1; b <= nr; ++b) visit(H(a, b));
      for (int b = 1; b <= nf; ++b) visit(D(a, b));
      visit(re(a));
    }
    for (int b = 1; b <= nf; ++b) visit(fe(b));
  }
}

void gather_covariance_blocks(laplace_approximation_calculator& calc) {
  std::vector<double> cells;
  if (parallel_rank() != 0) {
    visit_blocks_of(calc, parallel_rank(), [&](auto& cell) { cells.push_back(cell); });
    transport().send(0, message_tag::hessian_blocks, cells.data(), static_cast<int>(cells.size()));
    return;
  }
  for (int s = 1; s < processes(); ++s) {
    int n = 0;
    visit_blocks_of(calc, s, [&](auto&) { ++n; });
    cells.resize(static_cast<std::size_t>(n));
    transport().receive(s, message_tag::hessian_blocks, cells.data(), n);
    std::size_t next = 0;
    visit_blocks_of(calc, s, [&](auto& cell) {
      cell = static_cast<std::remove_reference_t<decltype(cell)>>(cells[next++]);
    });
  }
}

}  // namespace

void announce_calculator_set_up(int nfixed) {
  if (master_with_slaves()) send_command_to_slaves(random_effects_set_up, nfixed, false);
}

void announce_laplace_evaluation(const laplace_approximation_calculator& calc, const dvector& x) {
  if (!master_with_slaves()) return;
  // The external program reads and writes fixed names in the working
  // directory, which the processes of a run may share.
  if (ADqd_flag) {
    ad_fatal("Error -- the mode by an external program (-lapqd) is found on one process only\n", 1);
    return;
  }
  const int nf = calc.num_fixed_effects;
  const int nr = calc.num_random_effects;
  dvector u(1, nr);
  {
    random_effects_scope only_random_effects;
    initial_params::xinit(u);
  }
  send_command_to_slaves(random_effects_evaluation, nf, true);
  for (int s = 1; s < processes(); ++s) {
    if (nf > 0) transport().send(s, message_tag::point, &x(x.indexmin()), nf);
    if (nr > 0) transport().send(s, message_tag::point, &u(1), nr);
  }
}

void require_splittable_structure(const laplace_approximation_calculator& calc) {
  if (!master_with_slaves() || !calc.block_diagonal_layout()) return;
  if (choice_of(calc).method == integral_method::laplace) return;
  ad_fatal("Error -- a random-effects model with a block-diagonal random-effects Hessian runs "
           "in parallel only by the Laplace approximation\n",
           1);
}

bool calculator_splits(const laplace_approximation_calculator& calc) {
  return calc.detection_done_flag == 0 || calc.block_diagonal_layout();
}

bool separable_call_elsewhere() {
  laplace_approximation_calculator* calc = funnel_init_var::lapprox;
  if (calc == nullptr || !splitting(*calc, calc->block_diagonal_flag)) return false;
  const int k = calc->num_separable_calls + 1;
  if (owner_of_call(k) == parallel_rank()) return false;
  calc->num_separable_calls = k;
  if (calc->block_diagonal_flag == separable_pass_code::laplace_terms) ++calc->separable_call_number;
  return true;
}

int calls_of_this_process(const laplace_approximation_calculator& calc, int calls) {
  if (!splitting(calc, separable_pass_code::laplace_terms)) return calls;
  int here = 0;
  for (int k = 1; k <= calls; ++k) here += owner_of_call(k) == parallel_rank();
  return here;
}

void combine_secant_step(const laplace_approximation_calculator& calc, dvector& step, double& flag,
                         double& expected) {
  if (splitting(calc, separable_pass_code::laplace_terms)) combine_steps(step, {&flag, &expected});
}

void begin_separable_pass(const laplace_approximation_calculator& calc, int flag) {
  if (flag == separable_pass_code::hessian_blocks && master_with_slaves() &&
      calc.block_diagonal_layout()) {
    send_command_to_slaves(random_effects_blocks, calc.num_fixed_effects, true);
  }
}

void end_separable_pass(laplace_approximation_calculator& calc, int flag) {
  if (!splitting(calc, flag)) return;
  if (flag == separable_pass_code::newton_step) {
    combine_newton_steps(calc);
    return;
  }
  if (flag == separable_pass_code::laplace_terms) {
    combine_laplace_terms(calc);
  } else {
    gather_covariance_blocks(calc);
  }
  if (parallel_rank() == 0) note_slaves_answered();
}
