// The cross-derivative pass over the separable calls of a block-diagonal
// model: each call's random-effects block H and cross block D = d2f/du dx
// carry a vector given by random effect, xu_input, to the fixed effects as
// (H^-1 xu_input) D. Since the mode moves with the fixed effects by
// d uhat / dx = -H^-1 D, this is minus the derivative of xu_input . uhat by
// them, which a search over both kinds of parameter (the minimax form of the
// saddlepoint approximation) needs from every call.
#include "laplace/separable_call_parts.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

using namespace separable_call_parts;

void laplace_approximation_calculator::do_separable_stuff_x_u_block_diagonal(df1b2variable& f) {
  first_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  // A call without random effects moves no mode; one without fixed effects
  // has nowhere to carry the vector.
  if (c.m > 0 && c.p > 0) {
    const dvector& input = *xu_input;
    dvector uv(1, c.m);
    for (int a = 1; a <= c.m; ++a) uv(a) = input(global_of(c.r(a)));
    const dvector res = solve(hessian_block(c), uv) * cross_block(c);
    dvector& output = *xu_output;
    for (int b = 1; b <= c.p; ++b) output(global_of(c.s(b))) += res(b);
  }
  empty_tape();
}
