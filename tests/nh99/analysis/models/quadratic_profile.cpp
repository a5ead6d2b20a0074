// quadratic_profile: the smallest model with a likelihood profile. Two
// parameters a and b, the objective exactly quadratic,
//   f = (a - a0)^2 + 0.6 (a - a0)(b - b0) + 0.5 (b - b0)^2,
// and their sum declared as a profiled quantity. A profiled quantity is also
// a reported one, so every run reports it with its standard deviation; with
// -lprof the program then walks a + b away from its estimate, minimising
// over the rest at each point, and writes the profile (quadratic_profile.prf,
// a_plus_b.plt; with -prsave also a_plus_b.pvl). The centre (a0, b0) comes
// from the data file.
#include <cstdlib>

#include <quillet.hpp>

class model_data : public ad_comm {
 public:
  data_number a0;
  data_number b0;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    a0.allocate("a0");
    b0.allocate("b0");
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number a;
  param_init_number b;
  param_likeprof_number a_plus_b;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    a.allocate("a");
    b.allocate("b");
    a_plus_b.allocate("a_plus_b");
    f.allocate("f");
  }

  void userfunction() override {
    const dvariable da = a - a0;
    const dvariable db = b - b0;
    f = da * da + 0.6 * da * db + 0.5 * db * db;
    a_plus_b = a + b;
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
