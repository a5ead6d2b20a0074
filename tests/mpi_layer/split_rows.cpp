// split_rows: a straight line with normal errors, y_i = a + b x_i + e_i with
// e_i ~ N(0, sigma^2), whose negative log-likelihood is a sum over the data
// rows, so a parallel run splits the rows over its processes: process r of k
// takes rows r+1, r+1+k, ... and the master adds the slaves' parts. a and b
// (b within bounds) are estimated in phase 1, log_sigma joins in phase 2;
// sigma is a reported quantity and the slope a profiled one (-lprof). Built twice: split_rows_mpi links the MPI
// session, split_rows is the same model on one process.
//
// For the tests: -atpoint evaluates the objective and its gradient at a fixed
// point after the run and writes them to split_rows.grad; -hangslave makes
// the last slave stop answering, and -killslave makes it die, from its fourth
// evaluation on.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <quillet.hpp>
#ifdef SPLIT_ROWS_MPI
#include <mpi_session.hpp>
#endif

class model_data : public ad_comm {
 public:
  data_int n;
  data_matrix rows;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    n.allocate("n");
    rows.allocate(1, n, 1, 2, "rows");
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number a;
  param_init_bounded_number b;
  param_init_number log_sigma;
  param_stddev_number sigma;
  param_likeprof_number slope;
  objective_function_value f;
  int evaluations = 0;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    a.allocate("a");
    b.allocate(-5.0, 5.0, "b");
    log_sigma.allocate(2, "log_sigma");
    sigma.allocate("sigma");
    slope.allocate("slope");
    f.allocate("f");
  }

  // This process's rows: n log sigma / k and the squared residuals over
  // 2 sigma^2, summed over every k-th row from its own.
  void userfunction() override {
    ++evaluations;
    if (evaluations > 3 && parallel_rank() > 0 && parallel_rank() == number_of_slaves()) {
      if (option_match(argc, argv, "-hangslave") > -1) std::this_thread::sleep_for(std::chrono::seconds(120));
      if (option_match(argc, argv, "-killslave") > -1) std::_Exit(3);
    }
    const int k = number_of_slaves() + 1;
    dvariable ss = 0.0;
    int own = 0;
    for (int i = 1 + parallel_rank(); i <= n; i += k, ++own) {
      ss += square(rows(i, 2) - a - b * rows(i, 1));
    }
    f = own * log_sigma + 0.5 * ss * exp(-2.0 * log_sigma);
    sigma = exp(log_sigma);
    slope = b;
  }

  void final_calcs() override {
    if (option_match(argc, argv, "-atpoint") < 0) return;
    initial_params::current_phase = initial_params::max_number_phases;
    const int nvar = initial_params::nvarcalc();
    independent_variables x(1, nvar);
    dvector g(1, nvar);
    for (int i = 1; i <= nvar; ++i) x(i) = 0.1 + 0.2 * i;
    gradient_structure::set_YES_DERIVATIVES();
    const double value = objective_and_gradient(*this, x, g);
    gradient_structure::set_NO_DERIVATIVES();
    std::FILE* out = std::fopen("split_rows.grad", "w");
    std::fprintf(out, "%.17g\n", value);
    for (int i = 1; i <= nvar; ++i) std::fprintf(out, "%.17g\n", g(i));
    std::fclose(out);
  }
};

void ad_boundf(int status) { std::exit(status); }

int main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = ad_boundf;
#ifdef SPLIT_ROWS_MPI
  mpi_session parallel(argc, argv);
#endif
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = 150000;
  model_parameters mp(arrmblsize, argc, argv);
  mp.iprint = 10;
  mp.computations(argc, argv);
  return 0;
}
