// The global files of a run: the data file (P.dat or -ind), the log file and
// the two initial-value files (P.bin, P.pin, -binp, -ainp), with the
// messages and exit statuses of names that are missing or cannot be opened.
#include "program_fixture.hpp"

#include <gmock/gmock.h>

#include "fatal_expect.hpp"

namespace {

using namespace program_test;

using GlobalFiles = in_fresh_directory;

// Constructs the command line's ad_comm and returns what it wrote to
// standard error; the object stays alive in comm.
std::string construct(std::unique_ptr<ad_comm>& comm, argument_vector& av) {
  ::testing::internal::CaptureStderr();
  // Pass an empty pointer. Otherwise the assignment would destroy the old object after the new one
  // was built, and its destructor would clear the static file pointers that the new one had just
  // set. Callers declare av before comm, so the arguments also outlive the object.
  comm = std::make_unique<ad_comm>(av.argc(), av.argv());
  return ::testing::internal::GetCapturedStderr();
}

// Requires an open file. Comment lines before the number are skipped, and the read moves the file
// on, so a second call returns the next number.
int first_number(cifstream* file) {
  int value = -1;
  *file >> value;
  return value;
}

TEST_F(GlobalFiles, MissingDataFileIsReportedAndTheRunGoesOnWithTheLogOpen) {
  argument_vector av({"growfit"});
  std::unique_ptr<ad_comm> comm;
  EXPECT_EQ(construct(comm, av), "Error trying to open data input file growfit.dat\n");
  EXPECT_EQ(ad_comm::global_datafile, nullptr);
  ASSERT_NE(ad_comm::global_logfile, nullptr);
  EXPECT_TRUE(fs::exists("growfit.log"));
}

TEST_F(GlobalFiles, IndNamesTheDataFileAndAnUnusableIndKeepsTheDefault) {
  write_file("growfit.dat", "# default\n1\n");
  write_file("other.dat", "2\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
    // Empty when no data file is expected to be open; first is then not looked at.
    std::string file;
    int first;
  };
  // An -ind without a name falls back to growfit.dat, but a name that cannot be opened does not:
  // the last case leaves the pointer null although growfit.dat is there. The different first
  // numbers, 2 and 1, tell which file was read.
  const Case cases[] = {
      {{"growfit", "-ind", "other.dat"}, "", "other.dat", 2},
      {{"growfit", "-ind"}, "Invalid input data command line option -- ignored\n", "growfit.dat", 1},
      {{"growfit", "-ind", "-nox"}, "Invalid input data command line option -- ignored\n", "growfit.dat", 1},
      {{"growfit", "-ind", "missing.dat"}, "Error trying to open data input file missing.dat\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    argument_vector av(c.args);
    std::unique_ptr<ad_comm> comm;
    EXPECT_EQ(construct(comm, av), c.message);
    if (c.file.empty()) {
      EXPECT_EQ(ad_comm::global_datafile, nullptr);
      continue;
    }
    ASSERT_NE(ad_comm::global_datafile, nullptr);
    EXPECT_EQ(std::string(ad_comm::global_datafile->get_file_name()), c.file);
    EXPECT_EQ(first_number(ad_comm::global_datafile), c.first);
  }
}

TEST_F(GlobalFiles, LogFileIsTruncatedAndReceivesTheEnginesLines) {
  write_file("growfit.dat", "1\n");
  write_file("growfit.log", "left from an earlier run\n");
  {
    argument_vector av({"growfit"});
    std::unique_ptr<ad_comm> comm;
    construct(comm, av);
    ASSERT_NE(ad_comm::global_logfile, nullptr);
    // Checked while the object is still alive, so the old line must have gone when the log was
    // opened, not when it was closed.
    EXPECT_EQ(read_file("growfit.log"), "");
    *ad_comm::global_logfile << "size of file gradfil1.tmp = 0\n";
  }
  // The block above has ended, so the destructor has closed the log and its buffered line is on
  // disk.
  EXPECT_EQ(read_file("growfit.log"), "size of file gradfil1.tmp = 0\n");
}

TEST_F(GlobalFiles, FilesThatCannotBeCreatedOrOpenedAreNamedOnStandardError) {
  argument_vector av({"growfit", "-wd", "no_such_dir"});
  std::unique_ptr<ad_comm> comm;
  // The -wd directory is used without being created, so both names carry the prefix and both opens
  // fail. The comparison also fixes the order, data file before log, and shows that the absent
  // initial-value files add no message.
  EXPECT_EQ(construct(comm, av),
            "Error trying to open data input file no_such_dir/growfit.dat\n"
            "Error trying to open log file no_such_dir/growfit.log\n");
  EXPECT_EQ(ad_comm::global_datafile, nullptr);
  EXPECT_EQ(ad_comm::global_logfile, nullptr);
  EXPECT_EQ(ad_comm::global_bparfile, nullptr);
  EXPECT_EQ(ad_comm::global_parfile, nullptr);
}

TEST_F(GlobalFiles, DefaultInitialValueFilesAreEachOpenedWhenPresentAndSilentlySkippedOtherwise) {
  write_file("growfit.dat", "1\n");
  // The counter is a pair of bits, 1 for growfit.bin and 2 for growfit.pin: 0 means neither, 2
  // only the text file, 3 both. Each round's object is destroyed at the end of the round, so the
  // files are closed before they are removed.
  for (int present = 0; present < 4; ++present) {
    const bool bin = present & 1;
    const bool pin = present & 2;
    fs::remove("growfit.bin");
    fs::remove("growfit.pin");
    // Eight bytes, the size of one double. The count constructor is needed because a string
    // literal would end at its first zero byte.
    if (bin) write_file("growfit.bin", std::string(8, '\0'));
    if (pin) write_file("growfit.pin", "0.5\n");
    argument_vector av({"growfit"});
    std::unique_ptr<ad_comm> comm;
    EXPECT_EQ(construct(comm, av), "") << present;
    EXPECT_EQ(ad_comm::global_bparfile != nullptr, bin) << present;
    EXPECT_EQ(ad_comm::global_parfile != nullptr, pin) << present;
  }
}

// Both default files exist, so a null binary pointer means that -ainp held growfit.bin back.
// Reading 3 and not 1 shows that start.pin replaced growfit.pin.
TEST_F(GlobalFiles, AinpWithAReadableFileSuppressesTheBinaryFile) {
  write_file("growfit.dat", "1\n");
  write_file("growfit.bin", std::string(8, '\0'));
  write_file("growfit.pin", "1\n");
  write_file("start.pin", "# start values\n3\n");
  argument_vector av({"growfit", "-ainp", "start.pin"});
  std::unique_ptr<ad_comm> comm;
  EXPECT_EQ(construct(comm, av), "");
  EXPECT_EQ(ad_comm::global_bparfile, nullptr);
  ASSERT_NE(ad_comm::global_parfile, nullptr);
  EXPECT_EQ(std::string(ad_comm::global_parfile->get_file_name()), "start.pin");
  EXPECT_EQ(first_number(ad_comm::global_parfile), 3);
}

TEST_F(GlobalFiles, BinpNamesTheBinaryFileAndTheTextFileIsStillTried) {
  write_file("growfit.dat", "1\n");
  const double saved = 2.5;
  // The double is written as its bytes in memory, with no text conversion, so the binary read
  // below can be compared for exact equality.
  write_file("saved.bar", std::string(reinterpret_cast<const char*>(&saved), sizeof saved));
  write_file("growfit.pin", "1\n");
  argument_vector av({"growfit", "-binp", "saved.bar"});
  std::unique_ptr<ad_comm> comm;
  EXPECT_EQ(construct(comm, av), "");
  ASSERT_NE(ad_comm::global_bparfile, nullptr);
  double value = 0;
  *ad_comm::global_bparfile >> value;
  EXPECT_EQ(value, 2.5);
  // Unlike -ainp, which keeps the binary file closed, -binp leaves the text file to be opened as
  // usual.
  EXPECT_NE(ad_comm::global_parfile, nullptr);
}

// A missing name and a directory alike.
TEST_F(GlobalFiles, NamedInitialValueFileThatCannotBeOpenedEndsTheRunWithStatusOne) {
  write_file("growfit.dat", "1\n");
  // A usable default binary file is present, yet the run must still end: a name given explicitly
  // is not replaced by the default.
  write_file("growfit.bin", std::string(8, '\0'));
  fs::create_directory("a_directory");
  for (const std::string name : {"nofile", "a_directory"}) {
    EXPECT_FATAL(
        {
          argument_vector av({"growfit", "-ainp", name});
          ad_comm comm(av.argc(), av.argv());
        },
        1, "Error trying to open ascii inoput par file " + name + "\n");
    EXPECT_FATAL(
        {
          argument_vector av({"growfit", "-binp", name});
          ad_comm comm(av.argc(), av.argv());
        },
        1, "Error trying to open binary inoput par file " + name + "\n");
  }
}

// A directory where a file is expected is a file that cannot be opened,
// with each file's own consequence: the data file is reported and the first
// data object that needs it ends the run and the default initial-value files
// are silently absent (a named one ends the run at once, below).
TEST_F(GlobalFiles, DirectoriesGivenAsFilesAreFilesThatCannotBeOpened) {
  // On Linux a directory can be opened for reading and only the read itself fails, so a check of
  // the open alone would accept these names.
  for (const char* name : {"growfit.dat", "growfit.bin", "growfit.pin", "dir"}) fs::create_directory(name);
  const struct {
    std::vector<std::string> args;
    std::string data_file;
  } cases[] = {{{"growfit"}, "growfit.dat"}, {{"growfit", "-ind", "dir"}, "dir"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_file);
    argument_vector av(c.args);
    std::unique_ptr<ad_comm> comm;
    EXPECT_EQ(construct(comm, av), "Error trying to open data input file " + c.data_file + "\n");
    EXPECT_EQ(ad_comm::global_datafile, nullptr);
    EXPECT_EQ(ad_comm::global_bparfile, nullptr);
    EXPECT_EQ(ad_comm::global_parfile, nullptr);
    // Construction survives the missing data file, and the run ends only here, when data_int asks
    // for its first value. The statement runs in a child, so the loop can go on to the next case.
    EXPECT_FATAL(
        {
          data_int n;
          n.allocate("n");
        },
        1, " Error trying to read in model data \n This is usual caused by a missing DAT file \n");
  }
}

TEST_F(GlobalFiles, InitialValueOptionWithoutANameIsIgnoredAndTheDefaultsApply) {
  write_file("growfit.dat", "1\n");
  const char message[] = "Invalid input parameter file command line option -- ignored\n";
  {
    // No default files: the ignored options must not make their absence fatal.
    argument_vector av({"growfit", "-binp", "-ainp"});
    std::unique_ptr<ad_comm> comm;
    // Neither option has a name: -binp is followed by another option and -ainp is the last
    // argument. The message therefore appears twice.
    EXPECT_EQ(construct(comm, av), std::string(message) + message);
    EXPECT_EQ(ad_comm::global_bparfile, nullptr);
    EXPECT_EQ(ad_comm::global_parfile, nullptr);
  }
  write_file("growfit.bin", std::string(8, '\0'));
  write_file("growfit.pin", "1\n");
  {
    argument_vector av({"growfit", "-ainp"});
    std::unique_ptr<ad_comm> comm;
    EXPECT_EQ(construct(comm, av), message);
    // An ignored -ainp must not hold back growfit.bin as one with a readable file does.
    EXPECT_NE(ad_comm::global_bparfile, nullptr);
    ASSERT_NE(ad_comm::global_parfile, nullptr);
    EXPECT_EQ(std::string(ad_comm::global_parfile->get_file_name()), "growfit.pin");
  }
}

TEST_F(GlobalFiles, SecondAllocateReopensDataAndLogButKeepsOpenInitialValueFiles) {
  write_file("growfit.dat", "1 2\n");
  write_file("growfit.pin", "1\n");
  argument_vector av({"growfit"});
  std::unique_ptr<ad_comm> comm;
  construct(comm, av);
  ASSERT_NE(ad_comm::global_datafile, nullptr);
  EXPECT_EQ(first_number(ad_comm::global_datafile), 1);
  cifstream* parfile = ad_comm::global_parfile;
  ASSERT_NE(parfile, nullptr);
  comm->allocate();
  EXPECT_EQ(ad_comm::global_parfile, parfile);
  ASSERT_NE(ad_comm::global_datafile, nullptr);
  // The file holds "1 2", so a stream that had merely gone on would give 2. The value is tested
  // and not the pointer, since a new stream may be allocated at the old address.
  EXPECT_EQ(first_number(ad_comm::global_datafile), 1);
}

TEST_F(GlobalFiles, DestructorClosesEveryFileItOpenedAndClearsThePointers) {
  write_file("growfit.dat", "1\n");
  write_file("growfit.bin", std::string(8, '\0'));
  write_file("growfit.pin", "1\n");
  {
    // The -time switch is there so that ptm is set as well. The checks inside the block matter for
    // those after it, because a file that was never opened would also leave a null pointer.
    argument_vector av({"growfit", "-time"});
    ad_comm comm(av.argc(), av.argv());
    EXPECT_NE(ad_comm::global_datafile, nullptr);
    EXPECT_NE(ad_comm::global_logfile, nullptr);
    EXPECT_NE(ad_comm::global_bparfile, nullptr);
    EXPECT_NE(ad_comm::global_parfile, nullptr);
  }
  EXPECT_EQ(ad_comm::global_datafile, nullptr);
  EXPECT_EQ(ad_comm::global_logfile, nullptr);
  EXPECT_EQ(ad_comm::global_bparfile, nullptr);
  EXPECT_EQ(ad_comm::global_parfile, nullptr);
  EXPECT_EQ(ad_comm::ptm, nullptr);
}

}  // namespace
