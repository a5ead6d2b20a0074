// The parameter files written after a phase: the text file byte for byte
// against a small golden model, the file names of each phase and the report
// extension, objects outside the current phase written but not counted, the
// stream precision before and after the first number object, both files
// serving unchanged as the next run's initial-value files, and a file that
// cannot be created named on standard error while the run goes on.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <quillet.hpp>
#include <string>
#include <utility>
#include <vector>

#include "../program/program_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using program_test::argument_vector;
using program_test::entries_below;
using program_test::read_file;
using program_test::write_file;

std::string bytes_of(const std::vector<double>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
}

std::string text_of(const adstring& s) { return static_cast<const char*>(s); }

// An empty registry at the phase settings of a one-phase model, no
// initial-value or parameter file open, program name "model", an engine.
class ParameterFiles : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    program_test::reset_model_registries();
    ad_comm::adprogram_name = "model";
    objective_function_value::gmax = 0.0;
    write_file("model.dat", "");
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override {
    initial_params::num_initial_params = 0;
    in_fresh_directory::TearDown();
  }

  std::unique_ptr<gradient_structure> gs;
};

TEST_F(ParameterFiles, ReproducesTheExampleFileByteForByte) {
  objective_function_value f;
  param_init_number a;
  param_init_vector b;
  a.allocate("a");
  b.allocate(1, 3, "b");
  a = 1.5;
  for (int i = 1; i <= 3; ++i) b.elem_value(i) = i;
  f = 2.0;
  objective_function_value::gmax = 0.0001;

  initial_params::save();

  const fs::path golden = fs::path(__FILE__).parent_path() / "parameter_file_example.golden";
  EXPECT_EQ(read_file("model.par"), read_file(golden));
  // Eight bytes per element, in registration order, nothing else.
  EXPECT_EQ(read_file("model.bar"), bytes_of({1.5, 1.0, 2.0, 3.0}));
  EXPECT_EQ(entries_below("."), (std::vector<std::string>{"model.bar", "model.dat", "model.par"}));
  EXPECT_EQ(ad_comm::global_savefile, nullptr);
  EXPECT_EQ(ad_comm::global_bsavefile, nullptr);
}

TEST_F(ParameterFiles, NamesFollowThePhaseAndTheReportExtensionMatches) {
  param_init_number a;
  a.allocate("a");
  struct row {
    int phase, phases;
    const char* text;
    const char* binary;
    const char* report;
  };
  const row rows[] = {
      {1, 3, "model.p01", "model.b01", ".r01"}, {3, 3, "model.par", "model.bar", ".rep"},
      {10, 12, "model.p10", "model.b10", ".r10"}, {2, 4, "model.p02", "model.b02", ".r02"},
      {1, 1, "model.par", "model.bar", ".rep"},  {12, 12, "model.par", "model.bar", ".rep"},
      // More phases run than the model declares (-maxph): the last files are
      // the phase's own.
      {4, 2, "model.p04", "model.b04", ".r04"},
  };
  int k = 0;
  for (const row& r : rows) {
    // The stem carries a directory, as under -wd.
    const std::string dir = "run" + std::to_string(++k);
    fs::create_directories(dir);
    ad_comm::adprogram_name = (dir + "/model").c_str();
    initial_params::current_phase = r.phase;
    initial_params::max_number_phases = r.phases;
    initial_params::save();
    EXPECT_EQ(entries_below(dir), (std::vector<std::string>{r.binary, r.text}))
        << "phase " << r.phase << " of " << r.phases;
    EXPECT_EQ(text_of(initial_params::get_reportfile_name()), r.report)
        << "phase " << r.phase << " of " << r.phases;
  }
}

// Every registered object is written with its current value; the header
// counts only the entries estimated in the phase.
TEST_F(ParameterFiles, ObjectsOutsideThePhaseAreWrittenButNotCounted) {
  param_init_number a;
  param_init_vector v;
  param_init_matrix m;
  a.allocate(1, "a");
  v.allocate(1, 2, 2, "v");
  m.allocate(1, 2, 1, 2, 3, "m");
  a = 0.5;
  v.elem_value(1) = 1.0, v.elem_value(2) = 2.0;
  value(m(1, 1)) = 3.0, value(m(1, 2)) = 4.0, value(m(2, 1)) = 5.0, value(m(2, 2)) = 6.0;
  const std::vector<double> all = {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  const std::string blocks =
      "# a:\n0.500000000000\n# v:\n 1.00000000000 2.00000000000\n"
      "# m:\n 3.00000000000 4.00000000000\n 5.00000000000 6.00000000000\n";

  initial_params::current_phase = 1;
  initial_params::save();
  EXPECT_EQ(read_file("model.p01"),
            "# Number of parameters = 1  Objective function value = 0.00000"
            "  Maximum gradient component = 0.00000\n" +
                blocks);
  EXPECT_EQ(read_file("model.b01"), bytes_of(all));

  initial_params::current_phase = 2;
  initial_params::save();
  EXPECT_EQ(read_file("model.p02").substr(0, 27), "# Number of parameters = 3 ");
  EXPECT_EQ(read_file("model.b02"), bytes_of(all));
}

// The stream starts at 6 significant digits and keeps the 12 that the first
// number object sets; the header is written before any object.
TEST_F(ParameterFiles, VectorsBeforeTheFirstNumberShowSixDigits) {
  objective_function_value f;
  param_init_vector before;
  param_init_number n;
  param_init_vector after;
  before.allocate(1, 1, "before");
  n.allocate("n");
  after.allocate(1, 1, "after");
  before.elem_value(1) = 1.0 / 3.0;
  n = 0.25;
  after.elem_value(1) = 1.0 / 3.0;
  f = 12345.678;
  objective_function_value::gmax = 1.0 / 3.0;

  initial_params::save();
  EXPECT_EQ(read_file("model.par"),
            "# Number of parameters = 3  Objective function value = 12345.7"
            "  Maximum gradient component = 0.333333\n"
            "# before:\n 0.333333\n# n:\n0.250000000000\n# after:\n 0.333333333333\n");
}

// The header is a comment to the comment-skipping reader, so the files of
// one run start the next: the text to the digits written, the binary bit
// for bit.
TEST_F(ParameterFiles, FilesOfOneRunAreTheStartValuesOfTheNext) {
  struct model {
    param_init_number a;
    param_init_bounded_number b;
    param_init_vector v;
    param_init_matrix m;
    void allocate() {
      a.allocate("a");
      b.allocate(0.0, 1.0, 2, "b");
      v.allocate(0, 1, "v");
      m.allocate(1, 2, 1, 1, "m");
    }
    std::vector<double> values() const {
      return {value(a), value(b), v.elem_value(0), v.elem_value(1), value(m(1, 1)), value(m(2, 1))};
    }
  };
  const std::vector<double> saved = {1.0 / 3.0, 0.7, -2.0 / 7.0, 1e-5, 123456.789, -4.0};
  {
    model first;
    first.allocate();
    first.a = saved[0];
    first.b = saved[1];
    first.v.elem_value(0) = saved[2], first.v.elem_value(1) = saved[3];
    value(first.m(1, 1)) = saved[4], value(first.m(2, 1)) = saved[5];
    initial_params::current_phase = 2;
    initial_params::save();
  }

  for (const char* option : {"-ainp", "-binp"}) {
    const std::string file = option == std::string("-ainp") ? "model.par" : "model.bar";
    initial_params::num_initial_params = 0;
    model next;
    {
      argument_vector av({"model", option, file});
      ad_comm comm(av.argc(), av.argv());
      next.allocate();
    }
    ad_comm::argc = 0;
    ad_comm::argv = nullptr;
    const std::vector<double> got = next.values();
    for (size_t i = 0; i < saved.size(); ++i) {
      if (file == "model.bar") {
        EXPECT_EQ(got[i], saved[i]) << file << " entry " << i;
      } else {
        EXPECT_NEAR(got[i], saved[i], 1e-11 * std::max(1.0, std::abs(saved[i]))) << file << " entry " << i;
      }
    }
  }
}

// A file that cannot be created is named on standard error, skipped and
// remembered: the objects write nothing (the matrix's binary writer, which
// ends the run on a failed stream, is not reached), and later saves work as
// before.
TEST_F(ParameterFiles, FileThatCannotBeCreatedIsNamedAndTheRunGoesOn) {
  param_init_number a;
  param_init_matrix m;
  a.allocate("a");
  m.allocate(1, 2, 1, 2, "m");
  a = 1.0;

  // A regular file where the directory should be stops every user; a
  // directory without write permission stops all but the superuser.
  write_file("blocker", "not a directory");
  std::vector<std::pair<std::string, std::string>> stems = {{"blocker/model", "Not a directory"}};
  if (::geteuid() != 0) {
    fs::create_directories("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    stems.emplace_back("locked/model", "Permission denied");
  }
  for (const auto& [stem, reason] : stems) {
    ad_comm::adprogram_name = stem.c_str();
    ::testing::internal::CaptureStderr();
    initial_params::save();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error trying to create parameter file " + stem + ".par: " + reason + "\n" +
                  "Error trying to create parameter file " + stem + ".bar: " + reason + "\n");
    EXPECT_EQ(ad_comm::global_savefile, nullptr);
    EXPECT_EQ(ad_comm::global_bsavefile, nullptr);
  }
  if (fs::exists("locked")) fs::permissions("locked", fs::perms::owner_all);
  // The run will end with a failure status for it.
  EXPECT_TRUE(parameter_file_failed());

  ad_comm::adprogram_name = "model";
  initial_params::save();
  EXPECT_EQ(read_file("model.bar").size(), 5 * sizeof(double));
  EXPECT_EQ(read_file("model.par").substr(0, 40), "# Number of parameters = 5  Objective fu");
}

TEST(LabelLine, WritesHashNameColonAndLineEnd) {
  model_name_tag tag;
  tag.allocate("linf");
  std::ostringstream s;
  s << tag.label() << label_class("K");
  EXPECT_EQ(s.str(), "# linf:\n# K:\n");
}

}  // namespace
