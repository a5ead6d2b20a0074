// Switching the data file and the initial-value file part way through: the
// position handed back and where reading goes on, the -wd directory (data
// file only), a file that cannot be opened through the exit hook, and two
// fits in one process whose data sections switch to their own observations
// and come back to the shared file.
#include "program_fixture.hpp"

#include <cstdlib>

#include "fatal_expect.hpp"

namespace {

using namespace program_test;

class InputFileSwitching : public with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    ad_comm::global_datafile = nullptr;
    ad_comm::wd_flag = 0;
    ad_comm::working_directory_path = "";
  }
  void TearDown() override {
    delete ad_comm::global_datafile;
    ad_comm::global_datafile = nullptr;
    delete ad_comm::global_parfile;
    ad_comm::global_parfile = nullptr;
    ad_comm::wd_flag = 0;
    ad_comm::working_directory_path = "";
    with_empty_registries::TearDown();
  }
};

int next_int(cifstream* file) {
  int value = -1;
  *file >> value;
  return value;
}

}  // namespace

TEST_F(InputFileSwitching, PositionHandedBackResumesTheEarlierFile) {
  write_file("a.dat", "# first file\n1 2 3\n# more\n4 5\n");
  write_file("b.dat", "# second file\n10 20\n");

  EXPECT_EQ(ad_comm::change_datafile_name("a.dat"), std::streampos(0));
  ASSERT_NE(ad_comm::global_datafile, nullptr);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 1);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 2);
  const std::streampos reached_in_a = ad_comm::global_datafile->tellg();

  const std::streampos in_a = ad_comm::change_datafile_name("b.dat");
  EXPECT_EQ(in_a, reached_in_a);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 10);
  const std::streampos reached_in_b = ad_comm::global_datafile->tellg();

  EXPECT_EQ(ad_comm::change_datafile_name("a.dat", in_a), reached_in_b);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 3);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 4);

  // Position 0 starts the file afresh, its first comment included.
  ad_comm::change_datafile_name("a.dat", 0);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 1);
  EXPECT_STREQ(ad_comm::global_datafile->signature(), "# first file");

  // The initial-value file switches alike.
  EXPECT_EQ(ad_comm::change_pinfile_name("b.dat"), std::streampos(0));
  EXPECT_EQ(next_int(ad_comm::global_parfile), 10);
  const std::streampos in_b = ad_comm::change_pinfile_name("a.dat");
  EXPECT_EQ(next_int(ad_comm::global_parfile), 1);
  ad_comm::change_pinfile_name("b.dat", in_b);
  EXPECT_EQ(next_int(ad_comm::global_parfile), 20);
}

TEST_F(InputFileSwitching, WorkingDirectoryPrefixesTheDataFileOnly) {
  write_file("x.dat", "1\n");
  write_file("run/x.dat", "2\n");
  ad_comm::wd_flag = 1;
  ad_comm::working_directory_path = "run/";
  ad_comm::change_datafile_name("x.dat");
  ad_comm::change_pinfile_name("x.dat");
  EXPECT_EQ(next_int(ad_comm::global_datafile), 2);
  EXPECT_EQ(next_int(ad_comm::global_parfile), 1);
}

// The exit hook ends the run with status 1 (shifted by 40 here to show that
// the hook did it); the message names the file as it was given.
TEST_F(InputFileSwitching, MissingFileEndsThroughTheExitHook) {
  ad_comm::wd_flag = 1;
  ad_comm::working_directory_path = "run/";
  EXPECT_FATAL(
      {
        ad_exit = [](int status) { std::exit(40 + status); };
        ad_comm::change_datafile_name("missing.dat");
      },
      41, "Error trying to open data input file missing.dat\n");
  EXPECT_FATAL(
      {
        ad_exit = [](int status) { std::exit(40 + status); };
        ad_comm::change_pinfile_name("missing.pin");
      },
      41, "Error trying to open parameter input file missing.pin\n");
}

// In a library call the hook returns: the open file goes on as it was and
// the result is -1.
TEST_F(InputFileSwitching, MissingFileLeavesTheOpenFileWhenTheHookReturns) {
  write_file("a.dat", "1 2 3\n");
  ad_comm::change_datafile_name("a.dat");
  cifstream* open_file = ad_comm::global_datafile;
  EXPECT_EQ(next_int(open_file), 1);
  ad_exit = spdll_exit;
  ad_printf = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ad_comm::change_datafile_name("missing.dat"), std::streampos(-1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error trying to open data input file missing.dat\n");
  EXPECT_EQ(ad_comm::global_datafile, open_file);
  EXPECT_EQ(next_int(ad_comm::global_datafile), 2);
}

namespace {

// The mean of nobs observations with a normal prior: the count and the
// prior mean are in the shared data file model.dat, the observations in a
// file of their own. The data section reads the count, switches to the
// observations, then comes back for the prior mean. The objective
// 1/2 sum (y - mu)^2 + 1/2 (mu - prior)^2 is least at (sum y + prior)/(n + 1).
class model_data : public ad_comm {
 public:
  data_int nobs;
  data_vector y;
  data_number prior;
  std::streampos reached_in_model_dat;
  std::streampos handed_back;

  model_data(int argc, char** argv, const char* observations) : ad_comm(argc, argv) {
    nobs.allocate("nobs");
    reached_in_model_dat = global_datafile->tellg();
    handed_back = change_datafile_name(observations);
    y.allocate(1, nobs, "y");
    change_datafile_name("model.dat", handed_back);
    prior.allocate("prior");
  }
};

class mean_model : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  objective_function_value f;

  mean_model(int argc, char** argv, const char* observations)
      : model_data(argc, argv, observations), function_minimizer(0) {
    mu.allocate("mu");
    f.allocate("f");
  }
  void userfunction() override { f = 0.5 * norm2(y - mu) + 0.5 * square(mu - double(prior)); }
};

}  // namespace

TEST_F(InputFileSwitching, DataSectionsOfTwoFitsSwitchToTheirOwnObservations) {
  write_file("model.dat", "# count\n3\n# prior mean\n2.0\n");
  write_file("first.dat", "1.0 2.0 4.0\n");
  write_file("second.dat", "# another set\n-3.0 0.5 6.5\n");
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  ad_printf = nullptr;
  const struct {
    const char* observations;
    double mean;
  } fits[] = {{"first.dat", (7.0 + 2.0) / 4.0}, {"second.dat", (4.0 + 2.0) / 4.0}};
  for (const auto& fit : fits) {
    SCOPED_TRACE(fit.observations);
    argument_vector av({"model", "-nohess"});
    {
      mean_model m(av.argc(), av.argv(), fit.observations);
      EXPECT_GT(m.reached_in_model_dat, std::streampos(0));
      EXPECT_EQ(m.handed_back, m.reached_in_model_dat);
      EXPECT_EQ(double(m.prior), 2.0);
      m.computations(av.argc(), av.argv());
      EXPECT_NEAR(value(m.mu), fit.mean, 1e-6);
    }
    ad_make_code_reentrant();
  }
}
