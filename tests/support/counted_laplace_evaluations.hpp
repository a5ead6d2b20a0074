// Counts the outer evaluations (Laplace approximations at a point of the
// fixed effects) that a random-effects model makes while an object of this
// class lives: the table of entry points in force is replaced by a copy whose
// approximation counts each call and passes it on. Make it after the model
// has its calculator, and let it go before the model does.
#pragma once

#include "containers/dvector.hpp"
#include "random_effects/random_effects_entry_points.hpp"

class counted_laplace_evaluations {
 public:
  counted_laplace_evaluations() : kept_(random_effects_entries()), counting_(kept_) {
    counting_.laplace_approximation = count_and_pass;
    current_ = this;
    install_random_effects_entries(counting_);
  }
  ~counted_laplace_evaluations() {
    install_random_effects_entries(kept_);
    current_ = nullptr;
  }
  counted_laplace_evaluations(const counted_laplace_evaluations&) = delete;
  counted_laplace_evaluations& operator=(const counted_laplace_evaluations&) = delete;

  int count() const { return count_; }

 private:
  static dvector count_and_pass(laplace_approximation_calculator& calc, const dvector& x,
                                const double& f, function_minimizer& model) {
    ++current_->count_;
    return current_->kept_.laplace_approximation(calc, x, f, model);
  }

  inline static counted_laplace_evaluations* current_ = nullptr;
  const random_effects_entry_points& kept_;
  random_effects_entry_points counting_;
  int count_ = 0;
};
