// Which estimate of the random-effects integral a fit makes: the layout of
// the random-effects Hessian that the structure detection found, and the
// method the options ask for, read from one table. Everything that differs
// between the estimates asks here; nothing else reads hesstype or the
// options. Also the names of the passes over the separable calls (the
// calculator's block_diagonal_flag).
#pragma once

class laplace_approximation_calculator;

// What each separable call contributes in a pass.
namespace separable_pass_code {
inline constexpr int newton_step = 1;         // its Newton step (block) or its Hessian and gradient
inline constexpr int laplace_terms = 2;       // its value, Hessian, gradient and cross block
inline constexpr int hessian_adjoint = 3;     // the derivative of a weighted sum of its Hessian
inline constexpr int structure_detection = 5; // which parameters it uses
inline constexpr int hessian_blocks = 6;      // its Hessian and cross block kept
}  // namespace separable_pass_code

enum class hessian_layout { block_diagonal, band, dense, sparse };
enum class integral_method { laplace, importance_sampling, grouped_importance_sampling, gauss_hermite };

struct estimate_choice {
  hessian_layout layout;
  integral_method method;
};

// The layout found by calc's detection and the method of its options:
// importance sampling (-is N, grouped with -isf G) before Gauss-Hermite
// integration (-gh N) before the Laplace approximation.
estimate_choice choice_of(const laplace_approximation_calculator& calc);

// Ends the run (exit hook, status 1) when calc's choice is not one the table
// gives: one message naming the method and the layout, or the message of
// sampling a model with bounded random effects. Called right after the
// detection, before the first search for the mode.
void require_available_estimate(const laplace_approximation_calculator& calc);

// Ends the run before the first evaluation of a fit that asks for minimax
// optimisation (-mm), which nothing here drives.
void require_no_minimax();
