// What each separable call contributes, by the calculator's
// block_diagonal_flag. The call was recorded on its own calculation, whose
// independents are its local parameters (funnel_init_var::py, with global
// numbers and directions in plist); here its tape is replayed and emptied.
// In a block-diagonal Hessian only the call's random effects r(1..m) have
// directions, its fixed effects s(1..p) are leaves: pass 1 gives the block
// H = d2f/du2, the cross block D = d2f/du dx and the gradients g_u, g_x
// all the same. Seeding the bar-tilde
// parts with the derivative of 1/2 log det H by the entries of H, passes 2
// and 3 give the derivative of that term by every local parameter.
// The block-diagonal passes do a call's dense work in room the calculator
// keeps from call to call (separable_block_room.hpp); a block too large for
// the small-block factors' exact results, or one with an exact zero pivot,
// goes through the general routines.
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>

#include "arith/dmatrix_products.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "containers/d3_array.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/funnel_init_var.hpp"
#include "laplace/mode_block_hessians.hpp"
#include "laplace/separable_block_room.hpp"
#include "laplace/separable_call_parts.hpp"
#include "linalg/determinant.hpp"
#include "linalg/lu_decomposition.hpp"
#include "linalg/matrix_inverse.hpp"
#include "model/separable_calls.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/replay_passes.hpp"

using namespace separable_call_parts;

namespace {

separable_block_room& block_room_of(laplace_approximation_calculator& calc, const call_split& c) {
  if (calc.block_room == nullptr) calc.block_room = new separable_block_room;
  calc.block_room->size_for(c.m, c.p);
  return *calc.block_room;
}

// The m x m block H (by rows) finite and positive definite (a pivot that is
// NaN factors without complaint, so the entries are looked at first).
bool positive_definite_block(block_factors& factors, const double* H, int m) {
  for (int k = 0; k < m * m; ++k) {
    if (!std::isfinite(H[k])) return false;
  }
  return factors.has_cholesky_factor(H, m);
}

// largest becomes the larger of itself and the call's largest gradient
// component by its random effects (where a step is given, only if it moved
// them). A NaN component counts as infinite: no point with it is a mode.
void take_largest_random_gradient(double& largest, const df1b2variable& f, const call_split& c,
                                  int nfixed, const dvector* step = nullptr) {
  if (step != nullptr) {
    bool moved = false;
    for (int a = 1; a <= c.m; ++a) moved = moved || (*step)(global_of(c.r(a)) - nfixed) != 0.0;
    if (!moved) return;
  }
  for (int a = 1; a <= c.m; ++a) {
    const double g = random_derivative(f, c, a);
    largest = std::fmax(largest, std::isnan(g) ? std::numeric_limits<double>::infinity() : std::fabs(g));
  }
}

// Call k's block at the mode (H by rows, m x m), for the next evaluation's
// search.
void keep_mode_hessian(laplace_approximation_calculator& calc, int k, const call_split& c,
                       separable_block_room& room) {
  if (calc.mode_hessians == nullptr) return;
  for (int a = 1; a <= c.m; ++a) room.effects[a - 1] = global_of(c.r(a)) - calc.num_fixed_effects;
  calc.mode_hessians->keep(k, c.m, room.effects.data(), room.H.data());
}

// The current call's weight in a multinomially weighted objective (1
// without weights).
double call_weight(const laplace_approximation_calculator& calc) {
  const dvector* weights = calc.pmin != nullptr ? calc.pmin->multinomial_weights : nullptr;
  return weights != nullptr ? (*weights)(calc.separable_call_number) : 1.0;
}

// The call's term 1/2 log det H - k/2 log 2 pi of a k x k block, weighted.
double log_det_term(const laplace_approximation_calculator& calc, double log_det, int k) {
  if (calc.pmin == nullptr || calc.pmin->multinomial_weights == nullptr) {
    return 0.5 * log_det - k * half_log_two_pi;
  }
  const double w = call_weight(calc);
  return w * (0.5 * log_det - 0.5 * k * std::log(w)) - w * k * half_log_two_pi;
}

// The log-determinant term of a block whose factors (in room) are those of
// ln_det() and inv(): the term is returned, and its derivative by the fixed
// effects, the mode's dependence on them included, is added to room.gx.
double block_log_det_term(const laplace_approximation_calculator& calc, const call_split& c,
                          separable_block_room& room) {
  const int m = c.m;
  const double w = call_weight(calc);
  // d log det H / dH(a, b) = (H^-1)(b, a): column b of the inverse.
  for (int b = 0; b < m; ++b) {
    room.factors.inverse_column(b, room.solved.data());
    for (int a = 0; a < m; ++a) room.seeds[static_cast<std::size_t>(b * m + a)] = 0.5 * w * room.solved[a];
  }
  const double t = log_det_term(calc, room.factors.log_abs_det(), m);
  if (c.p == 0) return t;
  // d uhat / dx = -H^-1 D, D read before the passes that follow.
  cross_block(c, room.D.data());
  seeded_passes(c, [&room, m](int a, int b) { return room.seeds[static_cast<std::size_t>((a - 1) * m + b - 1)]; });
  for (int a = 1; a <= m; ++a) room.gu[a - 1] = seeded_partial(c.r(a));
  // A 1 x 1 block's partial by u, seeded with w / 2H, is w / 2 (dH/du) / H:
  // what the next search expects of its steps (mode_block_hessians.hpp).
  if (m == 1 && calc.mode_hessians != nullptr) {
    calc.mode_hessians->keep_curvature_slope(calc.separable_call_number, room.gu[0] / (0.5 * w));
  }
  room.factors.solve(room.gu.data(), room.solved.data());
  for (int b = 0; b < c.p; ++b) {
    double sum = 0.0;
    for (int a = 0; a < m; ++a) sum += room.solved[a] * room.D[static_cast<std::size_t>(a * c.p + b)];
    room.gx[b] += seeded_partial(c.s(b + 1)) - sum;
  }
  return t;
}

}  // namespace

dmatrix laplace_approximation_calculator::get_gradient_for_hessian_calcs(const dmatrix& H,
                                                                         double& value) {
  const int k = H.rowmax();
  int sign = 1;
  const double log_det = ln_det(H, sign);
  // d log det H / dH(a, b) = (H^-1)(b, a).
  const dmatrix Hinv = inv(H);
  dmatrix dH(1, k, 1, k);
  const double w = call_weight(*this);
  for (int a = 1; a <= k; ++a) {
    for (int b = 1; b <= k; ++b) dH(a, b) = 0.5 * w * Hinv(b, a);
  }
  value = log_det_term(*this, log_det, k);
  return dH;
}

void laplace_approximation_calculator::do_separable_stuff(df1b2variable& f) {
  const int recording_was_off = df1b2_gradlist::no_derivatives;
  if (block_diagonal_flag == 0) {
    empty_tape();
    if (funnel_init_var::funnel_constraints_penalty != nullptr) {
      delete funnel_init_var::funnel_constraints_penalty;
      funnel_init_var::funnel_constraints_penalty = nullptr;
    }
    return;
  }
  if (funnel_init_var::funnel_constraints_penalty != nullptr) {
    f += *funnel_init_var::funnel_constraints_penalty;
    delete funnel_init_var::funnel_constraints_penalty;
    funnel_init_var::funnel_constraints_penalty = nullptr;
  }
  const bool block_diagonal = block_diagonal_layout();
  if ((block_diagonal_flag >= separable_pass_code::newton_step &&
       block_diagonal_flag <= separable_pass_code::hessian_adjoint) &&
      !layout_detected()) {
    std::cerr << "Illegal value for hesstype\n";
    ad_exit(1);
    return;
  }
  // After a pass over all calls the counter holds their number.
  if (block_diagonal_flag == separable_pass_code::newton_step ||
      block_diagonal_flag == separable_pass_code::laplace_terms) {
    ++num_separable_calls;
  }
  switch (block_diagonal_flag) {
    case separable_pass_code::newton_step:
      if (block_diagonal) {
        do_separable_stuff_newton_raphson_block_diagonal(f);
      } else {
        do_separable_stuff_newton_raphson_banded(f);
      }
      break;
    case separable_pass_code::laplace_terms:
      if (block_diagonal) {
        ++separable_call_number;
        if (saddlepointflag == 2) {
          do_separable_stuff_x_u_block_diagonal(f);
        } else {
          do_separable_stuff_laplace_approximation_block_diagonal(f);
        }
      } else {
        do_separable_stuff_laplace_approximation_banded(f);
      }
      break;
    case separable_pass_code::hessian_adjoint:
      if (block_diagonal) {
        do_separable_stuff_laplace_approximation_importance_sampling_adjoint(f);
      } else {
        do_separable_stuff_laplace_approximation_banded_adjoint(f);
      }
      break;
    case separable_pass_code::structure_detection:
      do_separable_stuff_hessian_type_information();
      empty_tape();
      break;
    case separable_pass_code::hessian_blocks:
      get_block_diagonal_hessian(f);
      break;
    default:
      std::cerr << "illegal value for block_diagonal_flag = " << block_diagonal_flag << '\n';
      ad_exit(1);
      return;
  }
  df1b2_gradlist::no_derivatives = recording_was_off;
}

void laplace_approximation_calculator::do_separable_stuff_newton_raphson_block_diagonal(
    df1b2variable& f) {
  hessian_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  if (c.m > 0) {
    separable_block_room& room = block_room_of(*this, c);
    hessian_block(c, room.H.data());
    nr_state_flag = 0;
    // A block that is not positive definite (or not finite) has no Newton
    // step towards a mode: an infinite largest component tells the search,
    // and survives the combination of the processes' parts, which keeps the
    // largest.
    if (!positive_definite_block(room.factors, room.H.data(), c.m)) {
      max_separable_g = std::numeric_limits<double>::infinity();
    } else {
      take_largest_random_gradient(max_separable_g, f, c, num_fixed_effects);
      for (int a = 1; a <= c.m; ++a) room.gu[a - 1] = random_derivative(f, c, a);
      if (room.factors.factor(room.H.data(), c.m)) {
        room.factors.solve(room.gu.data(), room.solved.data());
        for (int a = 1; a <= c.m; ++a) {
          newton_step(global_of(c.r(a)) - num_fixed_effects) = -1.0 * room.solved[a - 1];
        }
      } else {
        // A pivot of exactly 0: the solve takes the block for singular.
        ad_fatal(singular_matrix_text, 1);
      }
    }
  }
  empty_tape();
}

void laplace_approximation_calculator::do_separable_stuff_laplace_approximation_block_diagonal(
    df1b2variable& f) {
  (*separable_function_values)(separable_call_number) = value(f);
  first_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  separable_block_room& room = block_room_of(*this, c);
  for (int b = 1; b <= c.p; ++b) room.gx[b - 1] = fixed_derivative(c, b);
  if (c.m > 0) {
    hessian_block(c, room.H.data());
    // The search tests the Hessians where it steps from, not always where
    // it stops: at a point that is no minimum there is no Laplace value.
    if (!std::isfinite(value(f)) || !positive_definite_block(room.factors, room.H.data(), c.m)) {
      block_evaluation_failed = 1;
      empty_tape();
      return;
    }
    keep_mode_hessian(*this, separable_call_number, c, room);
    take_largest_random_gradient(max_separable_g, f, c, num_fixed_effects, trial_step);
    double t = 0.0;
    if (room.factors.factor(room.H.data(), c.m) && room.factors.as_plain_elimination()) {
      t = block_log_det_term(*this, c, room);
    } else {
      // A large block, or one whose pivot is exactly 0: the general routines
      // decide, as they would for any block.
      const dmatrix H = hessian_block(c);
      const dmatrix dH = get_gradient_for_hessian_calcs(H, t);
      if (c.p > 0) {
        const dvector gx = seeded_block_gradient(c, dH, H, cross_block(c));
        for (int b = 1; b <= c.p; ++b) room.gx[b - 1] += gx(b);
      }
    }
    initial_df1b2params::cobjfun += t;
  } else {
    keep_mode_hessian(*this, separable_call_number, c, room);
  }
  for (int b = 1; b <= c.p; ++b) laplace_gradient(global_of(c.s(b))) += room.gx[b - 1];
  empty_tape();
}

void laplace_approximation_calculator::
    do_separable_stuff_laplace_approximation_importance_sampling_adjoint(df1b2variable& f) {
  ++num_separable_calls;
  const int k = num_separable_calls;
  first_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  if (c.m > 0 && c.p > 0) {
    const dvector gx = seeded_block_gradient(c, (*block_diagonal_hessian_adjoint)(k),
                                             hessian_block(c), cross_block(c));
    for (int b = 1; b <= c.p; ++b) is_gradient(global_of(c.s(b))) += gx(b);
  }
  empty_tape();
}

void laplace_approximation_calculator::get_block_diagonal_hessian(df1b2variable& f) {
  ++num_separable_calls;
  const int k = num_separable_calls;
  hessian_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  if (c.m > 0 && !block_diagonal_layout()) {
    // Random effects shared by calls: the call's terms join the whole Hessian
    // and cross block, numbered by random effect and by fixed effect.
    const dmatrix H = hessian_block(c);
    const dmatrix D = cross_block(c);
    for (int a = 1; a <= c.m; ++a) {
      const int e = global_of(c.r(a)) - num_fixed_effects;
      for (int b = 1; b <= c.m; ++b) hessian(e, global_of(c.r(b)) - num_fixed_effects) += H(a, b);
      for (int b = 1; b <= c.p; ++b) banded_dux(e, global_of(c.s(b))) += D(a, b);
    }
  } else if (c.m > 0) {
    dmatrix& Hk = (*block_diagonal_hessian)(k);
    dmatrix& Dk = (*block_diagonal_dux)(k);
    ivector& Rk = (*block_diagonal_re_list)(k);
    ivector& Fk = (*block_diagonal_fe_list)(k);
    Rk.initialize();
    Fk.initialize();
    Hk.initialize();
    separable_block_room& room = block_room_of(*this, c);
    hessian_block(c, room.H.data());
    keep_mode_hessian(*this, k, c, room);
    for (int a = 1; a <= c.m; ++a) Rk(a) = global_of(c.r(a)) - num_fixed_effects;
    for (int b = 1; b <= c.p; ++b) Fk(b) = global_of(c.s(b));
    for (int a = 1; a <= c.m; ++a) {
      for (int b = 1; b <= c.m; ++b) Hk(a, b) += room.H[static_cast<std::size_t>((a - 1) * c.m + b - 1)];
      // The covariance pass forms H^-1 times this block as the derivative of
      // the mode by the fixed effects, which is -H^-1 d2f/du dx.
      for (int b = 1; b <= c.p; ++b) Dk(a, b) = -cross_derivative(c, a, b);
    }
    nr_state_flag = 0;
  } else if (block_diagonal_layout()) {
    keep_mode_hessian(*this, k, c, block_room_of(*this, c));
  }
  empty_tape();
}

// ---- The evaluations of the calls ----

first_order_calls::first_order_calls(objective_function_value& f) : objective_(f) {
  if (funnel_init_var::lapprox != nullptr) funnel_init_var::lapprox->num_separable_calls = 0;
}

namespace {

bool sampling(const laplace_approximation_calculator& calc) {
  return calc.block_diagonal_layout() && calc.num_importance_samples != 0 &&
         calc.separable_is_values != nullptr && calc.calculation_stage == 2;
}

}  // namespace

void first_order_calls::begin_call() {
  laplace_approximation_calculator* calc = funnel_init_var::lapprox;
  if (calc == nullptr) return;
  ++calc->num_separable_calls;
  if (calc->in_gauss_hermite) calc->pmin->begin_gauss_hermite_stuff();
  if (sampling(*calc)) calc->pmin->start_get_importance_sampling_comnponent();
}

void first_order_calls::end_call(double v) {
  laplace_approximation_calculator* calc = funnel_init_var::lapprox;
  if (calc == nullptr) return;
  if (calc->in_gauss_hermite) {
    calc->pmin->end_gauss_hermite_stuff();
    return;
  }
  if (sampling(*calc)) calc->pmin->end_get_importance_sampling_comnponent();
  const int k = calc->num_separable_calls;
  dvector* values = calc->separable_function_values;
  if (values != nullptr && k <= values->indexmax()) (*values)(k) = v;
}

int second_order_calls::local_number(int g) {
  const laplace_approximation_calculator* calc = funnel_init_var::lapprox;
  const bool newton_pass = calc != nullptr && calc->block_diagonal_flag == separable_pass_code::newton_step;
  return newton_pass && g <= calc->num_fixed_effects ? 0 : g;
}

void second_order_calls::hand_over(df1b2variable& f) {
  laplace_approximation_calculator* calc = funnel_init_var::lapprox;
  if (calc == nullptr) {
    empty_tape();
    return;
  }
  calc->do_separable_stuff(f);
}
