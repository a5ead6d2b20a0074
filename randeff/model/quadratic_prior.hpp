// Quadratic priors on the random effects: their class-wide table and count.
// No prior kind is built yet, so the count stays 0; the Hessian structure
// detection reads it (a model with priors has a full Hessian) and sets
// in_qp_calculations while its evaluations run.
#pragma once

class quadratic_prior {
 public:
  static constexpr int max_num_quadratic_prior = 100;
  static quadratic_prior* ptr[max_num_quadratic_prior];
  static int num_quadratic_prior;
  static int in_qp_calculations;

  int get_myindex() const { return xmyindex; }
  static quadratic_prior* get_ptr(int i) { return ptr[i]; }
  static int get_in_qp_calculations() { return in_qp_calculations; }
  static int get_num_quadratic_prior() { return num_quadratic_prior; }

 private:
  int xmyindex = 0;
};
