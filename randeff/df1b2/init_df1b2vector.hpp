// The independent second-order variables of a random-effects model's whole
// parameter vector. Only construction and destruction are declared so far:
// the Laplace calculator holds one by value, and a model without random
// effects links the placeholder bodies of these two members.
#pragma once

class init_df1b2vector {
 public:
  init_df1b2vector();
  ~init_df1b2vector();
  init_df1b2vector(const init_df1b2vector&) = delete;
  init_df1b2vector& operator=(const init_df1b2vector&) = delete;
};
