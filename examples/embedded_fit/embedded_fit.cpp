// embedded_fit: a model built as a library routine, and a host program that
// calls it for several data sets in one process. The model is a straight
// line y = b0 + b1 x with normal errors of standard deviation sigma (b0 and
// b1 in phase 1, sigma in phase 2), reporting sigma^2. Each call names its
// data set and passes the model's options as one string, as a host would:
//   embedded_fit set1 "-nohess" set2 "-crit 1e-3,1e-6"
// fits set1.dat and then set2.dat, writing set1.par, set2.par and the rest,
// each exactly as a run of the model on its own would.
#include <cmath>
#include <cstdlib>

#include <quillet.hpp>

// The data: nobs, then nobs rows of x and y.
class model_data : public ad_comm {
 public:
  data_int nobs;
  data_matrix obs;
  dvector x;
  dvector y;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nobs.allocate("nobs");
    obs.allocate(1, nobs, 1, 2, "obs");
    x.allocate(1, nobs);
    y.allocate(1, nobs);
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number b0;
  param_init_number b1;
  param_init_bounded_number sigma;
  param_stddev_number variance;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    b0.allocate("b0");
    b1.allocate("b1");
    sigma.allocate(0.01, 10.0, 2, "sigma");
    variance.allocate("variance");
    f.allocate("f");
  }

  void preliminary_calculations() {
    x = column(obs, 1);
    y = column(obs, 2);
    sigma = 1.0;
  }

  // The negative log-likelihood without its constant.
  void userfunction() override {
    dvar_vector residual = y - (b0 + b1 * x);
    f = nobs * log(sigma) + 0.5 * norm2(residual) / square(sigma);
    variance = square(sigma);
  }
};

// The library routine: fits the model named name (name.dat in, name.par and
// the other files out) with the options in one blank-separated string, then
// leaves the process ready for the next call. Returns 1 when the options
// could not be read.
int fit_as_library_routine(char* name, char* options) {
  int nopt = 0;
  char** argv = parse_dll_options(name, nopt, options);
  if (nopt == 0) {
    cleanup_argv(nopt, &argv);
    return 1;
  }
  do_dll_housekeeping(nopt, argv);
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  {
    model_parameters mp(150000, nopt, argv);
    mp.iprint = 10;
    mp.preliminary_calculations();
    mp.computations(nopt, argv);
  }
  cleanup_argv(nopt, &argv);
  ad_make_code_reentrant();
  return 0;
}

// The host: arguments come in pairs, a data set's name and its options.
int main(int argc, char** argv) {
  ad_set_new_handler();
  int status = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (fit_as_library_routine(argv[i], argv[i + 1]) != 0) status = 1;
  }
  return status;
}
