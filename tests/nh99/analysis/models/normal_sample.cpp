// normal_sample: a sample y_1..y_n from a normal distribution of unknown mean
// and standard deviation, estimated as mu and log_sigma (the logarithm keeps
// the standard deviation positive without bounds). Two profiled quantities:
// the mean, whose profile likelihood is a Student t density, and the
// standard deviation exp(log_sigma), whose profile is skewed. With -lprof the
// program writes their profiles (normal_sample.prf, mean.plt, std_devi.plt:
// a plot file takes the first 8 characters of the label).
//
// After the fit the final calculations run the Monte Carlo routine, which
// asks for a seed and a number of draws and evaluates the model at
// parameter vectors drawn around the estimate. The model sees each draw
// with initial_params::mc_phase set and writes it to normal_sample.draws.
#include <cstdlib>
#include <fstream>
#include <limits>

#include <quillet.hpp>

class model_data : public ad_comm {
 public:
  data_int n;
  data_vector y;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    n.allocate("n");
    y.allocate(1, n, "y");
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sigma;
  param_likeprof_number mean;
  param_likeprof_number std_deviation;
  objective_function_value f;
  std::ofstream draws;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sigma.allocate("log_sigma");
    mean.allocate("mean");
    std_deviation.allocate("std_deviation");
    f.allocate("f");
  }

  // The negative log-likelihood without its constant:
  //   n log sigma + sum (y_i - mu)^2 / (2 sigma^2).
  void userfunction() override {
    dvariable ss = 0.0;
    for (int i = 1; i <= n; ++i) ss += square(y(i) - mu);
    f = n * log_sigma + 0.5 * ss * exp(-2.0 * log_sigma);
    mean = mu;
    std_deviation = exp(log_sigma);
    if (initial_params::mc_phase) {
      draws << value(mu) << ' ' << value(log_sigma) << '\n';
    }
  }

  void final_calcs() override {
    draws.open("normal_sample.draws");
    draws.precision(std::numeric_limits<double>::max_digits10);
    monte_carlo_routine();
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
