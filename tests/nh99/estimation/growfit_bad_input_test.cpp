// The example program given input files it cannot use, each run a subprocess
// in a scratch directory: a directory in place of the data file or of an
// initial-value file, a data file with a decimal comma, and one whose
// objective is not a number. Each ends with its message and status, never
// with an uncaught exception or a parameter file, and a default initial-value
// file that is a directory is simply absent.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "growfit_runner.hpp"

namespace {

using growfit_test::prepare_run_dir;
using growfit_test::run_prepared;
namespace fs = std::filesystem;

struct bad_input_case {
  const char* name;
  // Made directories in the run directory, replacing any file of the name.
  std::vector<std::string> directories;
  std::vector<std::string> args;
  int status;
  std::string err;
};

void PrintTo(const bad_input_case& c, std::ostream* os) { *os << c.name; }

class GrowfitBadInput : public ::testing::TestWithParam<bad_input_case> {};

TEST_P(GrowfitBadInput, EndsWithTheMessageAndStatusOfAFileThatCannotBeOpened) {
  const bad_input_case& c = GetParam();
  const fs::path dir = fs::current_path() / c.name;
  prepare_run_dir(dir);
  const std::string data = growfit_test::read_text(dir / "growfit.dat");
  std::string comma = data;
  comma.replace(comma.find("\n2 19.8\n"), 8, "\n2 19,8\n");
  growfit_test::write_text(dir / "comma.dat", comma);
  // A length whose square overflows makes the objective not a number.
  std::string overflow = data;
  overflow.replace(overflow.find("\n2 19.8\n"), 8, "\n2 1e308\n");
  growfit_test::write_text(dir / "overflow.dat", overflow);
  for (const std::string& d : c.directories) {
    fs::remove(dir / d);
    fs::create_directory(dir / d);
  }
  const growfit_test::run_result r = run_prepared(dir, c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  EXPECT_EQ(r.has("growfit.par"), c.status == 0);
}

const std::string missing_data =
    " Error trying to read in model data \n This is usual caused by a missing DAT file \n";

INSTANTIATE_TEST_SUITE_P(
    Table, GrowfitBadInput,
    ::testing::Values(
        bad_input_case{"data_directory", {"growfit.dat"}, {}, 1,
                       "Error trying to open data input file ./growfit.dat\n" + missing_data},
        bad_input_case{"ind_directory", {"d"}, {"-ind", "d"}, 1,
                       "Error trying to open data input file d\n" + missing_data},
        bad_input_case{"ainp_directory", {"d"}, {"-ainp", "d"}, 1,
                       "Error trying to open ascii inoput par file d\n"},
        bad_input_case{"binp_directory", {"d"}, {"-binp", "d"}, 1,
                       "Error trying to open binary inoput par file d\n"},
        bad_input_case{"default_initial_value_directories", {"growfit.pin", "growfit.bin"}, {"-nohess"}, 0, ""},
        bad_input_case{"decimal_comma", {}, {"-ind", "comma.dat"}, 1,
                       "Error reading data object data from data file comma.dat: the field \"19,8\" is not a "
                       "number\n"},
        // With no minimisation nothing else tests the point whose values the
        // run would write.
        bad_input_case{"non_finite_objective", {}, {"-ind", "overflow.dat", "-maxfn", "0", "-nohess"}, 1,
                       "Error -- the objective function value is nan at the start point in phase 1 "
                       "(function evaluation 1)\n"}),
    [](const ::testing::TestParamInfo<bad_input_case>& info) { return std::string(info.param.name); });

}  // namespace
