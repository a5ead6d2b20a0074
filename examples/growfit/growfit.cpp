// growfit: a growth curve of length at age, the example model program. The
// predicted length at age x is linf (1 - exp(-K (x - t0))), and the objective
// is the robust-regression negative log-likelihood of the observed lengths
// with the scale parameter a. The framework does everything else: options,
// files, phases (linf, K and t0 in phase 1, a joins in phase 2) and reports.
#include <cstdlib>

#include <quillet.hpp>

// The data: nobs, then nobs rows of age and observed length.
class model_data : public ad_comm {
 public:
  data_int nobs;
  data_matrix data;
  dvector age;
  dvector size;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nobs.allocate("nobs");
    data.allocate(1, nobs, 1, 2, "data");
    age.allocate(1, nobs);
    size.allocate(1, nobs);
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number linf;
  param_init_number K;
  param_init_number t0;
  param_init_bounded_number a;
  named_dvar_vector pred_size;
  objective_function_value f;

  // The data are read first; the engine comes next, because the parameter
  // objects allocated here need it.
  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    initializationfunction();
    linf.allocate("linf");
    K.allocate("K");
    t0.allocate("t0");
    a.allocate(0.0, 0.71, 2, "a");
    pred_size.allocate(1, nobs, "pred_size");
    pred_size.initialize();
    f.allocate("f");
  }

  // Runs once, after construction and before estimation. The parameters were
  // given their start values when they were allocated: from an initial-value
  // file (growfit.pin or growfit.bin, or the file -ainp or -binp names) when
  // one is open, else their defaults. The assignments below override those
  // for a and linf, so these two always start at 0.7 and 1.1 times the
  // largest observed length, file or no file; K and t0 keep their allocated
  // start values. The data matrix is also split into ages and lengths here.
  void preliminary_calculations() {
    admaster_slave_variable_interface(*this);
    a = 0.7;
    age = column(data, 1);
    size = column(data, 2);
    linf = 1.1 * max(size);
  }

  void userfunction() override {
    pred_size = linf * (1.0 - exp((-K) * (age - t0)));
    f = robust_regression(size, pred_size, a);
  }

  void report() override {}
  void final_calcs() override {}
  void set_runtime() override {}
  void* mycast() override { return static_cast<void*>(this); }
  virtual void initializationfunction() {}
};

// The exit hook main installs: every fatal error ends the process here.
void ad_boundf(int status) { std::exit(status); }

int main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = ad_boundf;
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = 150000;
  model_parameters mp(arrmblsize, argc, argv);
  mp.iprint = 10;
  mp.preliminary_calculations();
  mp.computations(argc, argv);
  return 0;
}
