// bounded_near_bound: a parameter whose posterior presses against a bound.
// p lies in [0, 1]; its objective is that of a normal density of mean
// centre and standard deviation spread (data file), centre a few spreads
// from 0 at most, so a chain's steps keep running into the bound; b is a
// plain standard normal parameter beside it. Reported: the odds p/(1 - p).
#include <cstdlib>

#include <quillet.hpp>

class model_data : public ad_comm {
 public:
  data_number centre;
  data_number spread;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    centre.allocate("centre");
    spread.allocate("spread");
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_bounded_number p;
  param_init_number b;
  param_stddev_number odds;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    p.allocate(0.0, 1.0, "p");
    b.allocate("b");
    odds.allocate("odds");
    f.allocate("f");
  }

  void userfunction() override {
    const dvariable z = (p - centre) / spread;
    f = 0.5 * (z * z) + 0.5 * (b * b);
    odds = p / (1.0 - p);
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
