// The command line of a model program: the help text and its exit, the
// program name derived from argv[0] (only the last component lower-cased and
// cut, the directory kept), -wd, the switches read at construction, path
// stripping and the signal handlers.
#include "program_fixture.hpp"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace program_test;

// The golden text is found through this source file's own path. A relative __FILE__ would resolve
// against the directory current at the time of the call, so the lookup depends on how the compiler
// was given the path.
std::string expected_help_text() {
  return read_file(fs::path(__FILE__).parent_path() / "help_text.golden");
}

// Usable as the ad_printf hook: it takes printf-style arguments and returns the count from
// vfprintf. Writing to standard error matters because a death test matches only that stream of its
// child.
int print_to_stderr(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vfprintf(stderr, format, args);
  va_end(args);
  return n;
}

using CommandLineHelp = in_fresh_directory;

// EXPECT_EXIT sees only the child's standard error, so the child points descriptor 1 at descriptor
// 2 before constructing ad_comm. The flush comes first so that text still buffered for the old
// standard output does not end up in the matched text. All of this happens in the child, and the
// parent's streams stay as they were.
TEST_F(CommandLineHelp, QuestionMarkPrintsBannerUsageAndEveryLineOnStandardOutputAndExitsZero) {
  const std::string expected = expected_help_text();
  // Three lines stand outside the table, and each table entry takes one. A row added to the table
  // without a matching golden line stops the test here, with a plain count instead of a long text
  // difference.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2 + 1 + command_line_help_size);
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        ::dup2(2, 1);
        argument_vector av({"./Growfit", "-?"});
        ad_comm comm(av.argc(), av.argv());
      },
      ::testing::ExitedWithCode(0), ::testing::Eq(expected));
  // Parent and child share the file system, so the parent can check that the help exit came before
  // a log or any other file was created.
  EXPECT_TRUE(entries_below(root).empty());
}

// The golden text is the same as for "./Growfit -?", so directory, capitals and ".exe" must all be
// gone from the usage line. The hook is set inside the child and does not leak into later tests. A
// data file is present here, and the unchanged listing shows that help still exits without
// creating a log beside it.
TEST_F(CommandLineHelp, HelpGoesThroughThePrintHookWithTheBareProgramName) {
  const std::string expected = expected_help_text();
  write_file("Models.v2/growfit.dat", "1\n");
  const auto before = entries_below(root);
  EXPECT_EXIT(
      {
        ad_printf = print_to_stderr;
        argument_vector av({"Models.v2/Growfit.exe", "-nox", "-help"});
        ad_comm comm(av.argc(), av.argv());
      },
      ::testing::ExitedWithCode(0), ::testing::Eq(expected));
  EXPECT_EQ(entries_below(root), before);
}

TEST_F(CommandLineHelp, TableKeepsTheDuplicatedMasterLineAndTheRandomEffectsHeading) {
  int masters = 0;
  int heading = -1;
  for (int i = 0; i < command_line_help_size; ++i) {
    const option_help& entry = command_line_help[i];
    // Heading rows carry a null option, and building a std::string from null is undefined, so the
    // pointer is tested first.
    if (entry.option && std::string(entry.option) == "-master") ++masters;
    if (std::string(entry.line) == " Random effects options if applicable") heading = i;
  }
  EXPECT_EQ(masters, 2);
  // This has to be an ASSERT: with heading still at -1 the next lines would index in front of the
  // table.
  ASSERT_GT(heading, 0);
  EXPECT_EQ(command_line_help[heading].option, nullptr);
  EXPECT_STREQ(command_line_help[heading + 1].option, "-nr");
}

// Where a program started in a given way names its files. %ROOT% stands for
// the absolute path of the case's own directory.
struct NameCase {
  const char* label;
  std::vector<std::string> args;
  std::string start_dir;  // where the program starts, below the case directory
  std::string data_file;  // written before the start, relative to the case directory
  // Expected adprogram_name. The expected data and log file names are derived from it by adding
  // ".dat" and ".log".
  std::string program_name;
  // Expected directory with its closing slash. Empty means that no -wd was given, and the expected
  // wd_flag of 0 or 1 is derived from that.
  std::string working_directory;
};

// Replaces each mark, so "%ROOT%/out" with root "/tmp/case9" becomes "/tmp/case9/out". The search
// restarts at the front after every replacement, so root must not contain the mark itself or the
// loop would not end.
std::string with_root(std::string text, const std::string& root) {
  const std::string mark = "%ROOT%";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
    text.replace(at, mark.size(), root);
  }
  return text;
}

using ProgramName = in_fresh_directory;

TEST_F(ProgramName, FilesAreNamedAfterTheLastComponentWithTheDirectoryKept) {
  // With -wd the directory, given a slash if it lacks one, goes in front of the name as started:
  // "run" and "./growfit" give "run/./growfit", with the "./" left in. Without -wd, only the last
  // component changes: "Models.v2/Growfit.EXE" becomes "Models.v2/growfit", and the dot in the
  // directory is not taken for an extension.
  const NameCase cases[] = {
      {"capitals", {"./Growfit"}, "", "growfit.dat", "./growfit", ""},
      {"extension", {"growfit.exe"}, "", "growfit.dat", "growfit", ""},
      {"parent directory", {"../growfit"}, "run", "growfit.dat", "../growfit", ""},
      {"dotted capital directory", {"Models.v2/Growfit.EXE"}, "", "Models.v2/growfit.dat",
       "Models.v2/growfit", ""},
      {"nested dotted directory", {"./fits.d/Bin/Growfit"}, "", "fits.d/Bin/growfit.dat",
       "./fits.d/Bin/growfit", ""},
      {"hidden-style name", {"./.growfit"}, "", ".growfit.dat", "./.growfit", ""},
      {"-wd", {"growfit", "-wd", "run"}, "", "run/growfit.dat", "run/growfit", "run/"},
      {"-wd with slash", {"growfit", "-wd", "run/"}, "", "run/growfit.dat", "run/growfit", "run/"},
      {"-wd absolute", {"growfit", "-wd", "%ROOT%/out"}, "", "out/growfit.dat", "%ROOT%/out/growfit",
       "%ROOT%/out/"},
      {"-wd absolute with slash", {"Growfit.exe", "-nox", "-wd", "%ROOT%/out/"}, "", "out/growfit.dat",
       "%ROOT%/out/growfit", "%ROOT%/out/"},
      {"-wd keeps the started path", {"./growfit", "-wd", "run"}, "", "run/./growfit.dat",
       "run/./growfit", "run/"},
  };
  int n = 0;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a numbered directory of its own, so a data file written for one case cannot
    // satisfy the next.
    const fs::path case_root = root / ("case" + std::to_string(n++));
    fs::create_directories(case_root / c.start_dir);
    write_file(case_root / c.data_file, "7\n");
    const std::string abs = case_root.string();
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(with_root(a, abs));
    const std::string name = with_root(c.program_name, abs);
    const std::string wd = with_root(c.working_directory, abs);

    // Relative names resolve against the current directory, so the move must precede construction.
    // Started as "../growfit" from run, the program has to find growfit.dat one level up, in the
    // case directory.
    fs::current_path(case_root / c.start_dir);
    {
      // Declared before comm so that the argument strings are destroyed after it. The inner block
      // ends comm's life while the case's start directory is still current, and the checks below
      // it then see the cleared pointers.
      argument_vector av(args);
      ad_comm comm(av.argc(), av.argv());
      EXPECT_EQ(std::string(ad_comm::adprogram_name), name);
      EXPECT_EQ(std::string(ad_comm::working_directory_path), wd);
      EXPECT_EQ(ad_comm::wd_flag, wd.empty() ? 0 : 1);
      EXPECT_EQ(ad_comm::directory_prefix, '/');
      ASSERT_NE(ad_comm::global_datafile, nullptr);
      EXPECT_EQ(std::string(ad_comm::global_datafile->get_file_name()), name + ".dat");
      int value = 0;
      *ad_comm::global_datafile >> value;
      // Reading the 7 back shows that the file written for this case was really opened, and not
      // merely that the stored name looks right.
      EXPECT_EQ(value, 7);
      ASSERT_NE(ad_comm::global_logfile, nullptr);
      EXPECT_TRUE(fs::exists(name + ".log"));
    }
    EXPECT_EQ(ad_comm::global_datafile, nullptr);
    EXPECT_EQ(ad_comm::global_logfile, nullptr);
    fs::current_path(root);
  }
}

TEST_F(ProgramName, InvalidWorkingDirectoryIsIgnoredWithAMessage) {
  // With the data file in place, its own error message cannot mix with the captured text, which is
  // compared as a whole.
  write_file("growfit.dat", "1\n");
  // Three ways of giving no usable directory: nothing after -wd, another option after it, and an
  // empty string. Only the first list names its type, because the loop deduces the element type
  // from it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"growfit", "-wd"}, {"growfit", "-wd", "-nox"}, {"growfit", "-wd", ""}}) {
    argument_vector av(args);
    ::testing::internal::CaptureStderr();
    ad_comm comm(av.argc(), av.argv());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid input data command line option -- ignored\n");
    EXPECT_EQ(std::string(ad_comm::adprogram_name), "growfit");
    EXPECT_EQ(ad_comm::wd_flag, 0);
    EXPECT_EQ(std::string(ad_comm::working_directory_path), "");
  }
}

TEST_F(ProgramName, SecondAllocateAndDefaultConstructorKeepOneDirectoryPrefix) {
  write_file("run/growfit.dat", "1\n");
  argument_vector av({"Growfit", "-wd", "run"});
  ad_comm comm(av.argc(), av.argv());
  // A second allocate must not put the directory in front again, which would give
  // "run/run/growfit".
  comm.allocate();
  EXPECT_EQ(std::string(ad_comm::adprogram_name), "run/growfit");
  {
    // This object receives no command line, so its name and directory must come from the static
    // members that the first object has set.
    ad_comm again;
    EXPECT_EQ(std::string(ad_comm::adprogram_name), "run/growfit");
    EXPECT_EQ(std::string(ad_comm::working_directory_path), "run/");
    ASSERT_NE(ad_comm::global_datafile, nullptr);
    EXPECT_EQ(std::string(ad_comm::global_datafile->get_file_name()), "run/growfit.dat");
  }
}

// The cut falls at the first dot of the last component that is neither its first nor its last
// character: "c.d.e" becomes "c", ".hidden.x" becomes ".hidden", and "growfit." stays whole.
// lower_case_program_name keeps the extension and turns null into an empty string, while
// usage_program_name also drops the directory, with a backslash counting as a separator.
TEST(ProgramNameParts, ExtensionIsCutOnlyInTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"growfit", "growfit"},          {"growfit.exe", "growfit"},     {"a.b/c", "a.b/c"},
      {"a.b/c.d.e", "a.b/c"},          {"../growfit", "../growfit"},   {"./.hidden", "./.hidden"},
      {"./.hidden.x", "./.hidden"},    {"growfit.", "growfit."},       {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_program_extension(c.first), c.second) << c.first;
  EXPECT_EQ(lower_case_program_name("/Home/Ann/Bin/GrowFit.EXE"), "/Home/Ann/Bin/growfit.exe");
  EXPECT_EQ(lower_case_program_name(nullptr), "");
  EXPECT_EQ(usage_program_name("/Home/Ann/Bin/GrowFit.EXE"), "growfit");
  EXPECT_EQ(usage_program_name("C:\\Fits\\Growfit.exe"), "growfit");
  EXPECT_EQ(usage_program_name("../growfit"), "growfit");
}

// Slash, backslash and colon all separate. Since the last character is skipped, "dir/" has no
// separator left to find and stays whole, while "a/b/" is cut at its first slash and gives "b/".
TEST(StripFullPath, KeepsTheTextAfterTheLastSeparatorButNeverExaminesTheLastCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b\\c", "c"}, {"dir/", "dir/"}, {"c:prog", "prog"}, {"/usr/bin/growfit", "growfit"},
      {"growfit", "growfit"}, {"a/b/", "b/"}, {"/", "/"}, {"", ""},
  };
  for (const auto& c : cases) {
    adstring s(c.first);
    ad_comm::strip_full_path(s);
    EXPECT_EQ(std::string(s), c.second) << c.first;
  }
}

using ConstructionSwitches = in_fresh_directory;

TEST_F(ConstructionSwitches, TimeStartsTwoTimersAndNoatlasIsRecorded) {
  {
    argument_vector av({"growfit", "-time", "-noatlas", "-master", "-slave"});
    ::testing::internal::CaptureStderr();
    // No data file exists here, so construction reports it. The capture keeps that message out of
    // the test output, and it has to be closed before the next one can begin.
    ad_comm comm(av.argc(), av.argv());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ad_comm::time_flag, 1);
    EXPECT_NE(ad_comm::ptm, nullptr);
    EXPECT_NE(ad_comm::ptm1, nullptr);
    EXPECT_EQ(ad_comm::no_atlas_flag, 1);
    EXPECT_EQ(ad_comm::pvm_manager, 0);
  }
  EXPECT_EQ(ad_comm::ptm, nullptr);
  EXPECT_EQ(ad_comm::ptm1, nullptr);
  {
    argument_vector av({"growfit"});
    ::testing::internal::CaptureStderr();
    ad_comm comm(av.argc(), av.argv());
    ::testing::internal::GetCapturedStderr();
    // The switches live in static members that outlast the first object, so a later command line
    // without them must bring them back to 0.
    EXPECT_EQ(ad_comm::time_flag, 0);
    EXPECT_EQ(ad_comm::ptm, nullptr);
    EXPECT_EQ(ad_comm::no_atlas_flag, 0);
  }
}

using SignalHandlers = in_fresh_directory;

TEST_F(SignalHandlers, EachHandledSignalEndsTheProgramWithStatusOne) {
  // Each signal is raised in a child of its own. The default action would kill that child, and
  // ExitedWithCode does not accept death by a signal, so status 1 shows that the handler ran.
  for (int signal_number : {SIGFPE, SIGSEGV, SIGILL, SIGINT}) {
    EXPECT_EXIT(
        {
          ad_comm::set_signal_handlers();
          std::raise(signal_number);
        },
        ::testing::ExitedWithCode(1), "")
        << signal_number;
  }
  // The second part never calls set_signal_handlers itself, so an exit with status 1 shows that
  // constructing ad_comm installs the handlers.
  write_file("growfit.dat", "1\n");
  EXPECT_EXIT(
      {
        argument_vector av({"growfit"});
        ad_comm comm(av.argc(), av.argv());
        std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
