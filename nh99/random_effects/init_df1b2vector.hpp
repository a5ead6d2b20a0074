// The independent second-order variables of a random-effects model's whole
// parameter vector. Declared beside the Laplace calculator, which holds one by
// value; only construction and destruction are declared so far, and the
// random-effects library (or, in a model without random effects, the
// placeholders) defines them.
#pragma once

class init_df1b2vector {
 public:
  init_df1b2vector();
  ~init_df1b2vector();
  init_df1b2vector(const init_df1b2vector&) = delete;
  init_df1b2vector& operator=(const init_df1b2vector&) = delete;
};
