// bivariate_normal: the smallest model for the MCMC chains, a posterior known
// in closed form. Two unbounded parameters x = (x1, x2) with the objective of
// a normal density of mean mu and covariance Sigma (both from the data file),
//   f = (x - mu)' Sigma^-1 (x - mu) / 2,
// so that the chain's draws have mean mu and covariance Sigma. The chains
// need reported quantities: the sum x1 + x2 and the pair (x1, x2). With
// -mceval the program evaluates the model once per saved draw and writes the
// draw it sees to bivariate_normal.mceval.
#include <cstdlib>
#include <fstream>
#include <limits>

#include <quillet.hpp>

class model_data : public ad_comm {
 public:
  data_vector mu;
  data_matrix Sigma;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    mu.allocate(1, 2, "mu");
    Sigma.allocate(1, 2, 1, 2, "Sigma");
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_vector x;
  param_stddev_number total;
  param_stddev_vector pair;
  objective_function_value f;
  dmatrix precision;
  std::ofstream seen;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize), precision(inv(Sigma)) {
    x.allocate(1, 2, "x");
    total.allocate("total");
    pair.allocate(1, 2, "pair");
    f.allocate("f");
  }

  void userfunction() override {
    const dvar_vector q = x - mu;
    f = 0.5 * (q * (precision * q));
    total = x(1) + x(2);
    pair = x;
    if (initial_params::mceval_phase) {
      if (!seen.is_open()) {
        seen.open("bivariate_normal.mceval");
        seen.precision(std::numeric_limits<double>::max_digits10);
      }
      seen << value(x(1)) << ' ' << value(x(2)) << '\n';
    }
  }
};

void ad_boundf(int status) { std::exit(status); }

int main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = ad_boundf;
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = 150000;
  model_parameters mp(arrmblsize, argc, argv);
  mp.iprint = 10;
  mp.computations(argc, argv);
  return 0;
}
