// Passes of the estimation driver over every registered parameter, in
// registration order. For one phase the independent variables form one
// vector from index 1: each object active in the phase contributes its
// size_count() entries in its own order, and a shared object its groups,
// whatever its phase. Counting, filling and setting back all walk that layout.
#include <iostream>

#include "arith/dvector_arithmetic.hpp"
#include "arith/elementwise_product.hpp"
#include "io/text_array_io.hpp"
#include "parameters/initial_params.hpp"

int initial_params::nvarcalc() {
  int n = 0;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->share_flags) {
      n += p->shared_size_count();
    } else if (p->active_in_current_phase()) {
      n += p->size_count();
    }
  }
  return n;
}

int initial_params::num_active_calc() {
  int n = 0;
  for (int i = 0; i < num_initial_params; ++i) {
    if (varsptr[i]->active_in_current_phase()) ++n;
  }
  return n;
}

void initial_params::xinit(const dvector& x) {
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->share_flags) {
      // A shared object is not marked active: its groups have phases of their own.
      p->shared_set_value_inv(x, ii);
    } else if (p->active_in_current_phase()) {
      p->set_value_inv(x, ii);
      p->set_active_flag();
    }
  }
}

void initial_params::xinit1(const dvector& x, const dvector& g) {
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) {
      p->set_value_inv(x, ii);
      p->set_active_flag();
    }
  }
  // The caller's vector is scaled in place.
  const_cast<dvector&>(x) = elem_prod(x, g);
}

dvariable initial_params::reset(const dvar_vector& x) {
  dvariable pen = 0.0;
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->share_flags) {
      p->shared_set_value(x, ii, pen);
    } else if (p->active_in_current_phase()) {
      p->set_value(x, ii, pen);
    }
  }
  return pen;
}

dvariable initial_params::reset(const dvector& x) {
  dvariable pen = 0.0;
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) {
      // set_value takes variables; the copy of the point records nothing.
      dvar_vector vx = nograd_assign(x);
      p->set_value(vx, ii, pen);
    }
  }
  return pen;
}

dvariable initial_params::reset1(const dvar_vector& x, const dvector& g) {
  // The caller's vector is unscaled in place, by a recorded assignment.
  const_cast<dvar_vector&>(x) = elem_div(x, g);
  dvariable pen = 0.0;
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->set_value(x, ii, pen);
  }
  return pen;
}

// pen(k) receives the running penalty after the object whose last flat entry
// is k, and the result is the sum of those running penalties. An active
// object that takes no places has no last entry: its store is skipped, so an
// empty object registered first cannot write pen(0) of a vector from 1.
dvariable initial_params::reset(const dvar_vector& x, const dvector& pen) {
  dvector& pen_out = const_cast<dvector&>(pen);
  dvariable total = 0.0;
  dvariable running = 0.0;
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) {
      const int first = ii;
      p->set_value(x, ii, running);
      if (ii > first) pen_out(ii - 1) = value(running);
      total += running;
    }
  }
  return total;
}

int initial_params::stddev_scale(const dvector& d, const dvector& x) {
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->sd_scale(d, x, ii);
  }
  return ii - 1;
}

int initial_params::stddev_vscale(const dvar_vector& d, const dvar_vector& x) {
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->sd_vscale(d, x, ii);
  }
  return ii - 1;
}

int initial_params::stddev_curvscale(const dvector& d, const dvector& x) {
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->curv_scale(d, x, ii);
  }
  return ii - 1;
}

// The matrix is shown before and after the corrections of the deviation
// vectors, so a run's output tells what they changed.
int initial_params::correct_for_dev_objects(const dmatrix& H) {
  std::cout << H << "\n\n";
  int ii = 1;
  for (int i = 0; i < num_initial_params; ++i) {
    initial_params* p = varsptr[i];
    if (p->active_in_current_phase()) p->dev_correction(H, ii);
  }
  std::cout << H << "\n\n";
  return ii - 1;
}

void initial_params::restore_start_phase() {
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->restore_phase_start();
}

void initial_params::set_active_random_effects() {
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->set_random_effects_active();
}

void initial_params::set_inactive_random_effects() {
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->set_random_effects_inactive();
}

void initial_params::set_active_only_random_effects() {
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->set_only_random_effects_active();
}

void initial_params::set_inactive_only_random_effects() {
  for (int i = 0; i < num_initial_params; ++i) varsptr[i]->set_only_random_effects_inactive();
}
