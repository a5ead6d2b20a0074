// Higher-dimensional data arrays and data strings read from the data file in
// declaration order, the missing data file, the named strings, and the
// arithmetic of the data integer.
#include <string>

#include "fatal_expect.hpp"
#include "model_objects_fixture.hpp"

namespace {

using namespace model_objects_test;
using program_test::write_file;

using DataArraysAndStrings = model_objects;
using DataArraysAndStringsDeathTest = model_objects;

TEST_F(DataArraysAndStrings, IntegerArrayReadsWithTheLastIndexFastest) {
  write_file("model.dat", "# counts\n1 2 3 4 5 6\n7 8 9 10 11 12\n13\n");
  data_file_guard data("model.dat");
  data_3iarray n;
  n.allocate(1, 2, 1, 2, 1, 3, "n");
  data_int next;
  next.allocate("next");

  int expected = 1;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(n(i, j, k), expected++) << i << j << k;
  EXPECT_EQ(static_cast<int>(next), 13);
  EXPECT_STREQ(n.label().mychar(), "n");
}

TEST_F(DataArraysAndStrings, RaggedArraysReadExactlyTheElementsTheyHave) {
  // Element l of the 4-d array has slices 1..l of one row each, the row of
  // slice k with the columns 1..k: 1 + (1 + 2) = 4 numbers. The 5-d array
  // after it takes the next two, the integer the last.
  write_file("model.dat", "1 2 3 4\n# the next array\n5 6\n7\n");
  data_file_guard data("model.dat");
  imatrix columns;
  columns.allocate(1, 2, 1, ivec({1, 2}));
  columns(1, 1) = 1;
  columns(2, 1) = 1, columns(2, 2) = 2;
  data_4array a;
  a.allocate(ad_integer(1), ad_integer(2), 1, ivec({1, 2}), 1, 1, 1, columns, "a");
  data_5array b;
  b.allocate(1, 1, 1, 1, 1, 1, 1, 2, 1, 1, "b");
  data_int last;
  last.allocate("last");

  EXPECT_EQ(a(1, 1, 1, 1), 1.0);
  EXPECT_EQ(a(2, 1, 1, 1), 2.0);
  EXPECT_EQ(a(2, 2, 1, 1), 3.0);
  EXPECT_EQ(a(2, 2, 1, 2), 4.0);
  EXPECT_EQ(b(1, 1, 1, 2, 1), 6.0);
  EXPECT_EQ(static_cast<int>(last), 7);
}

TEST_F(DataArraysAndStrings, FourAndFiveDimensionalArraysReadInStorageOrder) {
  // Distinct bounds at every level: a bound on the wrong level changes the
  // count read or the place a value lands.
  write_file("model.dat", "1 2 3 4 5 6 7 8\n10 20 30 40 50 60 70 80 90 100 110 120\n99\n");
  data_file_guard data("model.dat");
  data_5array b;
  b.allocate(1, 2, 0, 1, 2, 2, 1, 1, 3, 4, "b");
  data_4array a;
  a.allocate(2, 3, 1, 1, 0, 2, 5, 6, "a");
  data_int last;
  last.allocate("last");

  double expected = 1.0;
  for (int i = 1; i <= 2; ++i)
    for (int j = 0; j <= 1; ++j)
      for (int k = 3; k <= 4; ++k) EXPECT_EQ(b(i, j, 2, 1, k), expected++) << i << j << k;
  expected = 10.0;
  for (int l = 2; l <= 3; ++l)
    for (int j = 0; j <= 2; ++j)
      for (int k = 5; k <= 6; ++k, expected += 10.0) EXPECT_EQ(a(l, 1, j, k), expected) << l << j << k;
  EXPECT_EQ(static_cast<int>(last), 99);
}

TEST_F(DataArraysAndStringsDeathTest, DataArraysAndStringsNeedTheDataFile) {
  const char* text = " Error trying to read in model data \n This is usual caused by a missing DAT file \n";
  data_4array a;
  data_5array b;
  data_3iarray c;
  init_adstring s;
  init_line_adstring l;
  EXPECT_FATAL(a.allocate(1, 1, 1, 1, 1, 1, 1, 1, "a"), 1, text);
  EXPECT_FATAL(b.allocate(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "b"), 1, text);
  EXPECT_FATAL(c.allocate(1, 1, 1, 1, 1, 1, "c"), 1, text);
  EXPECT_FATAL(s.allocate("s"), 1, text);
  EXPECT_FATAL(l.allocate("l"), 1, text);
}

TEST_F(DataArraysAndStringsDeathTest, ShortDataFileEndsTheRun) {
  write_file("model.dat", "1 2 3\n");
  data_file_guard data("model.dat");
  data_4array a;
  EXPECT_FATAL(a.allocate(1, 1, 1, 1, 1, 2, 1, 2, "a"), 1,
               "Error reading data object a from data file model.dat: the file ends before all data were read");
}

TEST_F(DataArraysAndStrings, LineStringTakesTheWholeLineWordStringOneWord) {
  write_file("model.dat",
             "# a title\n"
             "growth curve, 12\n"
             "growth curve, 12\n"
             "3\n");
  data_file_guard data("model.dat");
  init_line_adstring title;
  title.allocate("title");
  init_adstring word;
  word.allocate("word");
  init_adstring rest;
  rest.allocate("rest");

  EXPECT_STREQ(static_cast<const char*>(title), "growth curve, 12");
  EXPECT_STREQ(title.label().mychar(), "title");
  EXPECT_STREQ(static_cast<const char*>(word), "growth");
  EXPECT_STREQ(static_cast<const char*>(rest), "curve,");
  // The objects after the strings go on where the strings stopped.
  data_number twelve;
  twelve.allocate("twelve");
  data_int three;
  three.allocate("three");
  EXPECT_EQ(static_cast<double>(twelve), 12.0);
  EXPECT_EQ(static_cast<int>(three), 3);
}

TEST_F(DataArraysAndStrings, NamedStringSetsItsNameThenItsText) {
  named_adstring s;
  s.allocate("first", "s");
  EXPECT_STREQ(static_cast<const char*>(s), "first");
  EXPECT_STREQ(s.label().mychar(), "s");
  named_adstring& same = (s = adstring("second text"));
  EXPECT_EQ(&same, &s);
  EXPECT_STREQ(static_cast<const char*>(s), "second text");
  s = "third";
  EXPECT_STREQ(static_cast<const char*>(s), "third");
  EXPECT_STREQ(s.label().mychar(), "s");
}

TEST_F(DataArraysAndStrings, DataIntegerSumsAssignsAndSizesAllocations) {
  data_int n;
  n.allocate(4, "n");
  EXPECT_EQ(3 + n, 7);
  EXPECT_EQ(n + 3, 7);
  EXPECT_EQ(n + n, 8);
  data_int& same = (n = 2);
  EXPECT_EQ(&same, &n);
  EXPECT_EQ(static_cast<int>(n), 2);
  EXPECT_STREQ(n.label().mychar(), "n");

  // As the integer argument of the descriptor forms.
  const ad_integer k(n);
  EXPECT_EQ(static_cast<int>(k), 2);
  data_int one;
  one.allocate(1, "one");
  named_d4_array x;
  x.allocate(one, n, "x");
  EXPECT_EQ(x.hslicemin(), 1);
  EXPECT_EQ(x.hslicemax(), 2);
}

}  // namespace
