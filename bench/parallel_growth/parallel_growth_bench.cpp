// The growth model split over the processes of a parallel run: 10^6 lengths
// at age of the growth-fit sample (--rows=N for another size), each process
// taking every k-th row, with a deliberately costly objective: the predicted
// length is the von Bertalanffy curve averaged over four ages spread across
// the year class, four times the vector work of the plain curve, under a
// normal likelihood with the standard deviation exp(log_sigma). Timed: one function-plus-gradient
// evaluation on the master at the start point, the slaves' parts and their
// share of the sweep included, in wall-clock time (the master's processor
// time leaves out its waits). Run under mpirun -np 1, 2 and 4 and compare
// the times; the slaves serve the master until it ends.
#include <benchmark/benchmark.h>

#include <mpi_session.hpp>
#include <quillet.hpp>

#include "growth_sample.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int year_class_points = 4;

class split_growth_model : public function_minimizer {
 public:
  std::vector<dvector> ages;  // own rows' ages at each point of the year class
  dvector size;
  param_init_number linf, K, t0, log_sigma;
  objective_function_value f;

  split_growth_model(const sample& s, int rank, int processes) : function_minimizer(0) {
    const int n = static_cast<int>(s.age.size());
    const int own = (n - rank + processes - 1) / processes;
    size.allocate(1, own);
    for (int c = 0; c < year_class_points; ++c) ages.emplace_back(1, own);
    for (int j = 1, i = rank; j <= own; ++j, i += processes) {
      const auto row = static_cast<std::size_t>(i);
      size(j) = s.length[row];
      for (int c = 0; c < year_class_points; ++c) ages[c](j) = s.age[row] + 0.25 * c - 0.375;
    }
    linf.allocate("linf");
    K.allocate("K");
    t0.allocate("t0");
    log_sigma.allocate("log_sigma");
    f.allocate("f");
    linf = 45.0;
    K = 0.3;
    log_sigma = 0.5;
    iprint = 0;
  }

  void userfunction() override {
    dvar_vector pred = exp((-K) * (ages[0] - t0));
    for (int c = 1; c < year_class_points; ++c) pred += exp((-K) * (ages[c] - t0));
    pred = linf * (1.0 - pred / static_cast<double>(year_class_points));
    f = size.indexmax() * log_sigma + 0.5 * norm2(size - pred) * exp(-2.0 * log_sigma);
  }
};

split_growth_model* model = nullptr;

void BM_ParallelGrowthEvaluation(benchmark::State& state) {
  initial_params::current_phase = initial_params::max_number_phases;
  const int nvar = initial_params::nvarcalc();
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  dvector g(1, nvar);
  gradient_structure::set_YES_DERIVATIVES();
  double f = 0.0;
  for (auto _ : state) {
    f = objective_and_gradient(*model, x, g);
    benchmark::DoNotOptimize(f);
  }
  gradient_structure::set_NO_DERIVATIVES();
  state.counters["processes"] = number_of_slaves() + 1;
}

// --rows=N, removed from the command line; 10^6 without it.
int take_rows_option(int& argc, char** argv) {
  int rows = 1000000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0) {
      rows = std::atoi(argv[i] + 7);
      for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  return rows > 0 ? rows : 1000000;
}

}  // namespace

// Every process builds the model on its rows; the master times, the slaves
// serve its evaluations. The run's files go to a scratch directory.
int main(int argc, char** argv) {
  mpi_session parallel(argc, argv);
  const int rows = take_rows_option(argc, argv);
  const std::filesystem::path home = std::filesystem::current_path();
  std::string dir = (std::filesystem::temp_directory_path() / "parallel-growth-XXXXXX").string();
  if (parallel_rank() == 0 && !mkdtemp(dir.data())) return 2;

  const long bytes = 200L * rows / (number_of_slaves() + 1) + 1000000L;
  std::vector<std::string> words{"parallel_growth", "-ams", std::to_string(bytes), "-cbs",
                                 std::to_string(bytes), "-gbs", std::to_string(bytes)};
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  ad_comm::argc = static_cast<int>(words.size());
  ad_comm::argv = args.data();
  ad_comm::pvm_manager = current_parallel_mode();
  if (parallel_rank() == 0) std::filesystem::current_path(dir);

  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  {
    split_growth_model m(make_sample(rows), parallel_rank(), number_of_slaves() + 1);
    model = &m;
    if (parallel_rank() == 0) {
      const std::string name = "BM_ParallelGrowthEvaluation/rows:" + std::to_string(rows);
      benchmark::RegisterBenchmark(name.c_str(), BM_ParallelGrowthEvaluation)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::Initialize(&argc, argv);
      if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
      note_slaves_serving();
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      stop_serving_slaves();
    } else {
      m.function_evaluation_block_pvm_slave();
    }
    model = nullptr;
  }
  if (parallel_rank() == 0) {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
  }
  return 0;
}
