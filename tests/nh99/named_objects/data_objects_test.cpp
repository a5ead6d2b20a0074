// Data objects reading themselves from the data file in declaration order,
// the missing-file and bad-file ends of a run, and the named objects with
// their name tags.
#include "../program/program_fixture.hpp"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "fatal_expect.hpp"

namespace {

using namespace program_test;

// Points the global data file at file for the life of the guard, as ad_comm
// does when it opens the program's data file.
class data_file_guard {
 public:
  explicit data_file_guard(const char* file) : in(file, static_cast<int>(std::ios::in), '#') {
    ad_comm::global_datafile = &in;
  }
  ~data_file_guard() { ad_comm::global_datafile = nullptr; }
  cifstream in;
};

ivector ivec(std::initializer_list<int> values) {
  ivector v(1, static_cast<int>(values.size()));
  int i = 1;
  for (int x : values) v(i++) = x;
  return v;
}

using DataObjects = in_fresh_directory;

TEST_F(DataObjects, ModelReadsTheCountAndThenTheMatrixItSizesPastComments) {
  write_file("growfit.dat",
             "# number of observations\n"
             "3\n"
             "# age length\n"
             "1.5 2.5   # first row\n"
             "3.5\t4.5\n"
             "# the last\n"
             "5.5 6.5\n");
  argument_vector av({"growfit"});
  ad_comm comm(av.argc(), av.argv());

  data_int nobs;
  nobs.allocate("nobs");
  data_matrix data;
  data.allocate(1, nobs, 1, 2, "data");

  EXPECT_EQ(static_cast<int>(nobs), 3);
  EXPECT_STREQ(nobs.label().mychar(), "nobs");
  EXPECT_STREQ(data.label().mychar(), "data");
  ASSERT_EQ(data.rowmin(), 1);
  ASSERT_EQ(data.rowmax(), 3);
  const double expected[3][2] = {{1.5, 2.5}, {3.5, 4.5}, {5.5, 6.5}};
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(data(i).indexmin(), 1);
    ASSERT_EQ(data(i).indexmax(), 2);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(data(i, j), expected[i - 1][j - 1]) << i << "," << j;
  }
}

TEST_F(DataObjects, EveryKindConsumesItsValuesInDeclarationOrder) {
  write_file("all.dat",
             "# number\n -2.25\n"
             "# vector 0..2\n 1 2 3\n"
             "# ivector\n 007 -4\n"
             "# imatrix 2 x 2\n 1 2\n 3 4\n"
             "# ragged 3-array: slice 1 has rows 1..2, slice 2 row 1 only\n"
             " 10 11\n 12 13\n # slice 2\n 20 21\n"
             "# index_type imatrix, rows of 1 and 3 columns\n 5 6 7 8\n");
  data_file_guard file("all.dat");

  data_int fixed;
  fixed.allocate(5, "fixed");  // consumes nothing
  data_number x;
  x.allocate("x");
  data_vector v;
  v.allocate(0, 2, "v");
  data_ivector iv;
  iv.allocate(1, 2, "iv");
  data_imatrix im;
  im.allocate(1, 2, 1, 2, "im");
  data_3array a;
  a.allocate(1, 2, 1, ivec({2, 1}), 1, 2, "a");
  data_imatrix ragged;
  ragged.allocate(1, 2, index_type(1), index_type(ivec({1, 3})), "ragged");

  EXPECT_EQ(static_cast<int>(fixed), 5);
  EXPECT_EQ(static_cast<double>(x), -2.25);
  EXPECT_EQ(v.indexmin(), 0);
  EXPECT_EQ(v(0), 1.0);
  EXPECT_EQ(v(1), 2.0);
  EXPECT_EQ(v(2), 3.0);
  EXPECT_EQ(iv(1), 7);
  EXPECT_EQ(iv(2), -4);
  EXPECT_EQ(im(1, 1), 1);
  EXPECT_EQ(im(1, 2), 2);
  EXPECT_EQ(im(2, 1), 3);
  EXPECT_EQ(im(2, 2), 4);
  EXPECT_EQ(a(1, 1, 1), 10.0);
  EXPECT_EQ(a(1, 1, 2), 11.0);
  EXPECT_EQ(a(1, 2, 1), 12.0);
  EXPECT_EQ(a(1, 2, 2), 13.0);
  EXPECT_EQ(a(2).rowmax(), 1);
  EXPECT_EQ(a(2, 1, 1), 20.0);
  EXPECT_EQ(a(2, 1, 2), 21.0);
  EXPECT_EQ(ragged(1).indexmax(), 1);
  EXPECT_EQ(ragged(1, 1), 5);
  EXPECT_EQ(ragged(2, 1), 6);
  EXPECT_EQ(ragged(2, 3), 8);
  EXPECT_FALSE(file.in.fail());
}

TEST_F(DataObjects, ObjectsWithoutElementsNeedNoDataFile) {
  ASSERT_EQ(ad_comm::global_datafile, nullptr);
  data_vector v;
  v.allocate(1, 0, "v");
  data_ivector iv;
  iv.allocate(1, 0, "iv");
  data_matrix no_rows;
  no_rows.allocate(1, 0, 1, 2, "no_rows");
  data_matrix no_columns;
  no_columns.allocate(1, 3, 1, 0, "no_columns");
  data_3array no_slices;
  no_slices.allocate(1, 0, 1, 2, 1, 2, "no_slices");
  data_int n;
  n.allocate(5, "n");

  EXPECT_FALSE(v.allocated());
  EXPECT_STREQ(v.label().mychar(), "v");
  EXPECT_FALSE(iv.allocated());
  EXPECT_EQ(no_rows.get_shape(), nullptr);
  EXPECT_STREQ(no_columns.label().mychar(), "no_columns");
  EXPECT_LT(no_slices.indexmax(), no_slices.indexmin());
  EXPECT_EQ(static_cast<int>(n), 5);
}

TEST_F(DataObjects, MissingDataFileEndsTheRunAtTheFirstObjectThatNeedsValues) {
  ASSERT_EQ(ad_comm::global_datafile, nullptr);
  const char message[] = " Error trying to read in model data \n This is usual caused by a missing DAT file \n";
  EXPECT_FATAL(
      {
        data_int n;
        n.allocate("n");
      },
      1, message);
  EXPECT_FATAL(
      {
        data_number x;
        x.allocate("x");
      },
      1, message);
  EXPECT_FATAL(
      {
        data_matrix m;
        m.allocate(1, 2, 1, 2, "m");
      },
      1, message);
  EXPECT_FATAL(check_datafile_pointer(nullptr), 1, message);
  int something = 0;
  check_datafile_pointer(&something);
}

// A short file, a field that is not wholly a number of the kind read and a
// number out of range each end the run after the object that met them,
// naming it, the file and the field; a model never fits values it did not
// read, nor the number a field merely begins with.
TEST_F(DataObjects, BadDataFileEndsTheRunNamingObjectFileAndField) {
  struct Case {
    const char* contents;
    const char* object;
    const char* ending;
  };
  const Case cases[] = {
      {"3\n1.5 2.5\n3.5 4.5\n5.5\n", "data", "the file ends before all data were read"},
      {"# nothing but a comment\n", "nobs", "the file ends before all data were read"},
      {"3\n1.5 2.5\n3.5 4.5\n5.5 6.5\n", "scale", "the file ends before all data were read"},
      {"3\n1.5 2.5\n3.5 four\n5.5 6.5\n", "data", "the field \"four\" is not a number"},
      {"three\n", "nobs", "the field \"three\" is not an integer"},
      {"0x1F\n", "nobs", "the field \"0x1F\" is not an integer"},
      {"2\n2 19,8\n2 20.2\n1\n", "data", "the field \"19,8\" is not a number"},
      {"3.7\n", "nobs", "the field \"3.7\" is not an integer"},
      {"6.9e1\n", "nobs", "the field \"6.9e1\" is not an integer"},
      {"0x3\n", "nobs", "the field \"0x3\" is not an integer"},
      {"2\n0x3 1\n2 3\n1\n", "data", "the field \"0x3\" is not a number"},
      {"2\n2 19.8cm\n2 20.2\n1\n", "data", "the field \"19.8cm\" is not a number"},
      {"2\n1 2\n3 4\n1.5e\n", "scale", "the field \"1.5e\" is not a number"},
      {"2\n2 1e999\n2 20.2\n1\n", "data", "the field \"1e999\" is a number out of range"},
      {"99999999999\n", "nobs", "the field \"99999999999\" is an integer out of range"},
      {"2\n1 2\n3 4\n\x01" "a\x7f\xff" "b-a-field-longer-than-anything-a-message-should-show\n", "scale",
       "the field \"?a??b-a-field-longer-than-anything-a-mes...\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    write_file("growfit.dat", c.contents);
    argument_vector av({"growfit"});
    const std::string message =
        std::string("Error reading data object ") + c.object + " from data file growfit.dat: " + c.ending + "\n";
    EXPECT_FATAL(
        {
          ad_comm comm(av.argc(), av.argv());
          data_int nobs;
          nobs.allocate("nobs");
          data_matrix data;
          data.allocate(1, nobs, 1, 2, "data");
          data_number scale;
          scale.allocate("scale");
        },
        1, message);
  }
}

// Lets the address space grow by at most bytes, so that an object that
// allocated before finding that the file cannot fill it would fail there.
void limit_address_space_growth(long long bytes) {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + bytes);
  const rlimit r{limit, limit};
  ::setrlimit(RLIMIT_AS, &r);
}

// A count far beyond a short file's contents, at any level of any data
// object, ends the run as the short file it is before the object asks for
// the memory (800 MB and more here; products of counts far beyond any size).
TEST_F(DataObjects, HugeCountOnAShortFileEndsTheRunBeforeAllocating) {
  write_file("growfit.dat", "# a count of 10^8 and three values\n100000000\n1 2 3\n");
  struct Case {
    const char* object;
    std::function<void(int n)> allocate;
  };
  const Case cases[] = {
      {"vector", [](int n) { data_vector().allocate(1, n, "vector"); }},
      {"ivector", [](int n) { data_ivector().allocate(0, n, "ivector"); }},
      {"matrix", [](int n) { data_matrix().allocate(1, n, 1, 2, "matrix"); }},
      {"square", [](int n) { data_matrix().allocate(1, n, 1, n, "square"); }},
      {"ragged", [](int n) { data_matrix().allocate(1, 2, 1, ivec({3, n}), "ragged"); }},
      {"layers", [](int n) { data_3array().allocate(1, 2, 1, 1, 1, n, "layers"); }},
      {"i3", [](int n) { data_3iarray().allocate(1, 1, 1, n, 1, 1, "i3"); }},
      {"d4", [](int n) { data_4array().allocate(1, 1, 1, 2, 1, n, 1, 1, "d4"); }},
      {"d5", [](int n) { data_5array().allocate(1, n, 1, n, 1, n, 1, n, 1, n, "d5"); }},
  };
  argument_vector av({"growfit"});
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          limit_address_space_growth(256LL << 20);
          ad_comm comm(av.argc(), av.argv());
          data_int nobs;
          nobs.allocate("nobs");
          c.allocate(nobs);
        },
        ::testing::ExitedWithCode(1),
        std::string("Error reading data object ") + c.object +
            " from data file growfit.dat: the file ends before all data were read\n")
        << c.object;
  }
}

// The check before allocating refuses no file that holds the data: the
// shortest text of n numbers has 2n - 1 bytes.
TEST_F(DataObjects, AFileThatJustHoldsTheValuesIsRead) {
  write_file("tight.dat", "1 2 3");
  data_file_guard file("tight.dat");
  data_vector v;
  v.allocate(1, 3, "v");
  EXPECT_EQ(v(1), 1.0);
  EXPECT_EQ(v(3), 3.0);
  EXPECT_FALSE(file.in.fail());
}

// Bounds whose count is negative at any level come from a wrong count in the
// data file; they end the run naming the object. A count of 0 stays empty.
TEST_F(DataObjects, NegativeCountAtAnyLevelEndsTheRunNamingTheObject) {
  write_file("counts.dat", "-3\n1 2 3 4 5 6 7 8\n");
  const auto message = [](const char* object, int lo, int hi) {
    return std::string("Error reading data object ") + object + ": the bounds " + std::to_string(lo) + " to " +
           std::to_string(hi) + " give a negative count\n";
  };
  EXPECT_FATAL(
      {
        data_file_guard file("counts.dat");
        data_int nobs;
        nobs.allocate("nobs");
        data_matrix data;
        data.allocate(1, nobs, 1, 2, "data");
      },
      1, message("data", 1, -3));
  EXPECT_FATAL(
      {
        data_vector v;
        v.allocate(5, 2, "v");
      },
      1, message("v", 5, 2));
  EXPECT_FATAL(
      {
        data_file_guard file("counts.dat");
        data_matrix m;
        m.allocate(1, 2, 1, ivec({2, -1}), "m");
      },
      1, message("m", 1, -1));
  EXPECT_FATAL(
      {
        data_file_guard file("counts.dat");
        data_imatrix m;
        m.allocate(1, 2, index_type(1), index_type(ivec({3, -2})), "im");
      },
      1, message("im", 1, -2));
  EXPECT_FATAL(
      {
        data_file_guard file("counts.dat");
        data_3array a;
        a.allocate(1, 2, 1, ivec({1, -4}), 1, 2, "a");
      },
      1, message("a", 1, -4));
  EXPECT_FATAL(
      {
        data_3array a;
        a.allocate(1, 2, 1, 2, 3, 0, "a3");
      },
      1, message("a3", 3, 0));
  EXPECT_FATAL(
      {
        data_file_guard file("counts.dat");
        data_4array a;
        a.allocate(1, 1, 1, 1, 1, 1, 5, 1, "a4");
      },
      1, message("a4", 5, 1));

  data_file_guard file("counts.dat");
  data_int skipped;
  skipped.allocate("skipped");
  data_matrix ragged;
  ragged.allocate(1, 3, 1, ivec({2, 0, 1}), "ragged");
  EXPECT_EQ(ragged(1, 2), 2.0);
  EXPECT_FALSE(ragged(2).allocated());
  EXPECT_EQ(ragged(3, 1), 3.0);
  EXPECT_FALSE(file.in.fail());
}

// The same file read in full leaves a good stream behind: the checks above
// are not set off by the end of the file after the last value.
TEST_F(DataObjects, LastValueAtTheVeryEndOfTheFileIsNoFailure) {
  write_file("growfit.dat", "2 0.5 1 2 3 4.25");
  argument_vector av({"growfit"});
  ad_comm comm(av.argc(), av.argv());
  data_int nobs;
  nobs.allocate("nobs");
  data_number scale;
  scale.allocate("scale");
  data_matrix data;
  data.allocate(1, nobs, 1, 2, "data");
  EXPECT_EQ(data(2, 2), 4.25);
  EXPECT_EQ(static_cast<double>(scale), 0.5);
}

TEST_F(DataObjects, NumberAssignsInitializesAndLendsItsValue) {
  data_number x;
  x = 2.5;
  EXPECT_EQ(static_cast<double>(x), 2.5);
  x.value() += 1.0;
  EXPECT_EQ(static_cast<double>(x), 3.5);
  x.initialize();
  EXPECT_EQ(static_cast<double>(x), 0.0);
}

using NamedObjects = ::testing::Test;

TEST_F(NamedObjects, DefaultAndNameOnlyAllocationLeaveEmptyObjects) {
  gradient_structure gs;
  named_dvar_vector blank;
  EXPECT_TRUE(!blank);
  EXPECT_STREQ(blank.label().mychar(), "");

  named_dvar_vector v;
  v.allocate("v");
  EXPECT_TRUE(!v);
  EXPECT_STREQ(v.label().mychar(), "v");

  named_dmatrix m;
  m.allocate("m");
  EXPECT_EQ(m.get_shape(), nullptr);
  named_d3_array a;
  a.allocate("a");
  EXPECT_TRUE(!a);
  named_dvariable x;
  x.allocate("x");
  EXPECT_STREQ(x.label().mychar(), "x");
}

TEST_F(NamedObjects, AllocationGivesTheBoundsAndAssignmentKeepsTheName) {
  gradient_structure gs;
  named_dvar_vector v;
  v.allocate(2, 4, "v");
  EXPECT_EQ(v.indexmin(), 2);
  EXPECT_EQ(v.indexmax(), 4);
  v = 1.5;
  EXPECT_EQ(v.elem_value(3), 1.5);

  named_dvar_vector w;
  w.allocate(2, 4, "w");
  w = 7.0;
  v = w;  // values only
  EXPECT_EQ(v.elem_value(4), 7.0);
  EXPECT_STREQ(v.label().mychar(), "v");

  named_dvector c;
  c.allocate(1, 2, "c");
  named_dvector d;
  d.allocate(1, 2, "d");
  d = 3.0;
  c = d;
  EXPECT_EQ(c(2), 3.0);
  EXPECT_STREQ(c.label().mychar(), "c");

  named_dvar_matrix m;
  m.allocate(1, 2, 0, 1, "m");
  m = 4.0;
  EXPECT_EQ(value(m(2, 0)), 4.0);
  EXPECT_EQ(m.colmin(), 0);

  named_dvariable x;
  x.allocate("x");
  x = 2.0;
  EXPECT_EQ(value(x), 2.0);
}

TEST_F(NamedObjects, CopyHasItsOwnNameAndLabelKeepsTheCallersText) {
  named_dvector a;
  a.allocate(1, 1, "first");
  named_dvector b(a);
  b.allocate("second");
  EXPECT_STREQ(a.label().mychar(), "first");
  EXPECT_STREQ(b.label().mychar(), "second");

  char text[] = "abc";
  label_class label(text);
  text[0] = 'x';
  EXPECT_STREQ(label.mychar(), "xbc");
  EXPECT_EQ(label.mychar(), text);
}

// Naming the marker links the module of the named objects; it holds 0.
TEST(NamedObjectsModule, LinkMarkerIsZero) { EXPECT_EQ(to_make_sure_quillet_cpp_gets_linked, 0); }

}  // namespace
