// Detection of the structure of the random-effects Hessian. Two evaluations
// of the model's second-order objective in the structure-detection pass visit the
// separable calls without replaying them: the first counts, per parameter,
// the calls that use it; the second records which calls those are (the
// calling set) and each call's numbers of random and fixed effects. A random
// effect used by one call at most makes the Hessian block diagonal (hesstype
// 2), one per call; otherwise it is banded (3), when every call's random
// effects lie within a band narrower than half their number, or full (4).
// Each call's random effects are listed; the storage of the structure is
// allocated: per-call blocks for hesstype 2, the whole Hessian otherwise
// (with -shess, the full one in its sparse form). Quadratic priors couple
// all their random effects, so a model with priors has a full Hessian
// without any evaluation.
#include <fstream>
#include <iostream>

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/d3_array.hpp"
#include "containers/dvar3_array.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/text_array_io.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/funnel_init_var.hpp"
#include "laplace/hessian_structure.hpp"
#include "laplace/split_calls.hpp"
#include "laplace/not_available_yet.hpp"
#include "model/quadratic_prior.hpp"
#include "parallel/message_transport.hpp"
#include "program/result_file.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "tape/df1b2_gradlist.hpp"

namespace {

template <class T>
void replace(T*& p, T* q) {
  delete p;
  p = q;
}

}  // namespace

void check_order(ivector& v) {
  for (int i = v.indexmin() + 1; i <= v.indexmax(); ++i) {
    if (v(i) < v(i - 1)) return;
  }
}

int common(ivector& a, ivector& b) {
  check_order(a);
  check_order(b);
  int i = a.indexmin();
  int j = b.indexmin();
  while (i <= a.indexmax() && j <= b.indexmax()) {
    if (a(i) == b(j)) return 1;
    if (a(i) < b(j)) {
      ++i;
    } else {
      ++j;
    }
  }
  return 0;
}

void report_calling_set(laplace_approximation_calculator* calculator) {
  const imatrix& cs = *calculator->calling_set;
  result_file<std::ofstream> out("callset.rpt");
  out << "Total num_separable calls " << cs(0, 0) - 1 << '\n';
  for (int i = 1; i <= cs.rowmax(); ++i) {
    out << "Variable " << i << " num calls = " << cs(i, 0) << '\n';
    for (int j = 1; j <= cs(i).indexmax(); ++j) out << ' ' << cs(i, j);
    out << '\n';
  }
  out.commit();
}

void laplace_approximation_calculator::separable_pass(int flag, function_minimizer* m) {
  funnel_init_var::lapprox = this;
  block_diagonal_flag = flag;
  num_separable_calls = 0;
  separable_call_number = 0;
  // Detection reads only which parameters each call uses: nothing is recorded.
  const bool detection = flag == separable_pass_code::structure_detection;
  if (detection) {
    df1b2_gradlist::set_no_derivatives();
  } else {
    df1b2_gradlist::set_yes_derivatives();
  }
  if (detection) quadratic_prior::in_qp_calculations = 1;
  begin_separable_pass(*this, flag);
  m->pre_user_function();
  end_separable_pass(*this, flag);
  quadratic_prior::in_qp_calculations = 0;
  df1b2_gradlist::set_no_derivatives();
  block_diagonal_flag = 0;
}

void laplace_approximation_calculator::do_separable_stuff_hessian_type_information() {
  ++num_separable_calls;
  const int call = num_separable_calls;
  const int n = funnel_init_var::num_active_parameters;
  int re_count = 0;
  int fe_count = 0;
  int lowest = 0;
  int highest = 0;
  for (int k = 1; k <= n; ++k) {
    const int g = (*funnel_init_var::plist)(k, 1);
    if (g <= 0) continue;
    ++variable_call_counts(g);
    if (calling_set != nullptr) {
      imatrix& cs = *calling_set;
      const int next = ++cs(g, 0);
      if (next <= cs(g).indexmax()) cs(g, next) = cs(0, 0);
    }
    if (g > num_fixed_effects) {
      ++re_count;
      if (lowest == 0 || g < lowest) lowest = g;
      if (g > highest) highest = g;
    } else {
      ++fe_count;
    }
  }
  if (re_count > 0 && highest - lowest + 1 > bandwidth) bandwidth = highest - lowest + 1;
  if (calling_set != nullptr) {
    ++(*calling_set)(0, 0);
    if (local_re_counts != nullptr && call <= local_re_counts->indexmax()) {
      (*local_re_counts)(call) = re_count;
      (*local_fe_counts)(call) = fe_count;
    }
  }
}

void laplace_approximation_calculator::check_hessian_type(function_minimizer* m) {
  check_hessian_type2(m);
}

namespace {

// A square matrix over 1..n, kept when it has that shape already.
void reallocate_square(dmatrix& m, int n) {
  if (m.get_shape() && m.rowmin() == 1 && m.rowmax() == n) return;
  if (m.get_shape()) m.deallocate();
  m.allocate(1, n, 1, n);
}

// A band over 1..n of width bw, kept when it has that width already.
void reallocate_band(banded_symmetric_dmatrix*& band, int n, int bw) {
  if (band != nullptr && band->bandwidth() == bw) return;
  replace(band, new banded_symmetric_dmatrix(1, n, bw));
}

}  // namespace

// The storage of the banded and full structures: the Hessian and its
// adjoint, and the cross block and gradient of the Laplace passes.
void laplace_approximation_calculator::allocate_shared_effects_storage() {
  const int n = num_random_effects;
  if (hesstype == 3) {
    reallocate_band(banded_hessian, n, bandwidth);
    reallocate_band(banded_hessian_adjoint, n, bandwidth);
  } else {
    replace(banded_hessian, static_cast<banded_symmetric_dmatrix*>(nullptr));
    replace(banded_hessian_adjoint, static_cast<banded_symmetric_dmatrix*>(nullptr));
    reallocate_square(hessian, n);
    reallocate_square(hessian_adjoint, n);
  }
  if (banded_dux.get_shape()) banded_dux.deallocate();
  banded_dux.allocate(1, n, 1, num_fixed_effects);
  if (grad_u.allocated()) grad_u.deallocate();
  grad_u.allocate(1, n);
}

void laplace_approximation_calculator::check_hessian_type2(function_minimizer* m) {
  // Priors couple the random effects: the Hessian is full, with no need to
  // look at the calls (the Laplace pass sizes the calls' values itself).
  if (quadratic_prior::num_quadratic_prior > 0) {
    hesstype = 4;
    allocate_shared_effects_storage();
    initial_df1b2params::separable_flag = 1;
    detection_done_flag = 1;
    return;
  }
  const int n = num_fixed_effects + num_random_effects;
  check_for_need_to_reallocate(n);
  replace(calling_set, static_cast<imatrix*>(nullptr));
  bandwidth = 0;

  // First evaluation: calls per parameter.
  separable_pass(separable_pass_code::structure_detection, m);
  const int calls = num_separable_calls;
  hesstype = 2;
  for (int i = num_fixed_effects + 1; i <= n; ++i) {
    if (variable_call_counts(i) > 1) {
      hesstype = bandwidth < num_random_effects / 2 ? 3 : 4;
      break;
    }
  }

  // The calling set: row 0 the next call's number, row i the calls of parameter i.
  ivector counts(0, n);
  counts(0) = 0;
  for (int i = 1; i <= n; ++i) counts(i) = variable_call_counts(i);
  replace(calling_set, new imatrix(0, n, 0, counts));
  calling_set->initialize();
  (*calling_set)(0, 0) = 1;
  variable_call_counts.initialize();
  replace(local_re_counts, new ivector(1, calls));
  replace(local_fe_counts, new ivector(1, calls));
  local_re_counts->initialize();
  local_fe_counts->initialize();

  // Second evaluation: which calls those are.
  separable_pass(separable_pass_code::structure_detection, m);
  // Only the master of a parallel run writes files.
  if (parallel_rank() == 0) report_calling_set(this);

  // Each call's random effects, numbered 1..num_random_effects.
  ivector re_ub(1, calls);
  for (int c = 1; c <= calls; ++c) re_ub(c) = (*local_re_counts)(c);
  replace(separable_re_lists, new imatrix(1, calls, 1, re_ub));
  ivector filled(1, calls);
  filled.initialize();
  for (int g = num_fixed_effects + 1; g <= n; ++g) {
    const imatrix& cs = *calling_set;
    for (int j = 1; j <= cs(g, 0); ++j) {
      const int c = cs(g, j);
      (*separable_re_lists)(c, ++filled(c)) = g - num_fixed_effects;
    }
  }

  replace(separable_function_values, new dvector(1, calls));
  separable_function_values->initialize();
  num_separable_calls = calls;
  initial_df1b2params::separable_flag = 1;
  detection_done_flag = 1;
  if (hesstype != 2) {
    allocate_shared_effects_storage();
    if (hesstype == 4 && sparse_hessian_flag) allocate_sparse_hessian();
    return;
  }

  // The per-call blocks, which the Laplace, Hessian and covariance passes fill.
  const ivector& R = re_ub;
  if (gauss_hermite_points > 0) {
    replace(gh, new gauss_hermite_stuff(this, gauss_hermite_points, calls, R));
  }
  ivector F(1, calls);
  for (int c = 1; c <= calls; ++c) F(c) = (*local_fe_counts)(c);
  replace(block_diagonal_ch, new dvar3_array(1, calls, 1, R, 1, R));
  replace(block_diagonal_work, new d3_array(1, calls, 1, R, 1, R));
  replace(block_diagonal_hessian, new d3_array(1, calls, 1, R, 1, R));
  replace(block_diagonal_re_list, new imatrix(1, calls, 1, R));
  replace(block_diagonal_fe_list, new imatrix(1, calls, 1, F));
  replace(block_diagonal_dux, new d3_array(1, calls, 1, R, 1, F));
  replace(block_diagonal_vhessian, new dvar3_array(1, calls, 1, R, 1, R));
  replace(block_diagonal_hessian_adjoint, new d3_array(1, calls, 1, R, 1, R));
  // The calls' contributions at every importance sample.
  if (num_importance_samples > 0) {
    replace(separable_is_values, new dvar_matrix(1, calls, 1, num_importance_samples));
  }
}
