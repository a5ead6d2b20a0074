// The minimisers' progress table: layout of rows and separators, the cut of
// long tables, the decimals by magnitude, and silence through the quiet flag
// or a missing print hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include <fvar.hpp>

#include "minimizers/progress_table.hpp"

namespace {

// Shared by the whole fixture: the print hook appends to it, and a test that prints several tables
// must clear it between them.
std::string printed;

// Stands in for the printf-style hook. One call keeps at most 511 characters in the buffer, though
// the value returned is the full formatted length.
int collect(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  printed += buffer;
  return written;
}

class ProgressTable : public ::testing::Test {
 protected:
  // The hook is a global, so it is set again before each test; otherwise the null left by the
  // quiet test would silence the tests after it.
  void SetUp() override {
    printed.clear();
    ad_printf = collect;
  }
  // Values i/10 and gradients -i for i = 1..n.
  static void fill(dvector& x, dvector& g) {
    for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
      x(i) = i / 10.0;
      g(i) = -i;
    }
  }
  // Counts table entries by the exponent of their gradient. This holds only for gradients of
  // magnitude 1 or more, as fill gives; 0.5 would print with "e-" and be missed.
  static int entries(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("e+"); at != std::string::npos; at = text.find("e+", at + 1)) ++count;
    return count;
  }
};

const char* const header =
    "Var   Value    Gradient   |Var   Value    Gradient   |Var   Value    Gradient   \n";

}  // namespace

TEST_F(ProgressTable, RowsOfThreeWithSeparatorAfterFirstAndSecond) {
  dvector x(1, 4), g(1, 4);
  fill(x, g);
  fmmdisp(x, g, 4, 1, 0);
  EXPECT_EQ(printed, std::string(header) +
                         "  1  0.10000 -1.00000e+00 |  2  0.20000 -2.00000e+00 |  3  0.30000 -3.00000e+00\n"
                         "  4  0.40000 -4.00000e+00 |\n");
}

TEST_F(ProgressTable, OnlyTheFirstNElementsAreShown) {
  dvector x(1, 6), g(1, 6);
  fill(x, g);
  fmmdisp(x, g, 2, 1, 0);
  EXPECT_EQ(printed, std::string(header) + "  1  0.10000 -1.00000e+00 |  2  0.20000 -2.00000e+00 |\n");
}

TEST_F(ProgressTable, NoVariablesPrintsTheHeaderOnly) {
  dvector x(1, 1), g(1, 1);
  fmmdisp(x, g, 0, 0, 0);
  EXPECT_EQ(printed, header);
}

// Without scrolling, 19 rows are shown whole and 20 or more are cut to 18.
TEST_F(ProgressTable, LongTablesAreCutWithoutScrolling) {
  struct row {
    int n;
    int scroll_flag;
    int shown;
  };
  // Three entries make a row: 57 fill 19 rows, while 58 need a 20th and are cut to 18 * 3 = 54.
  for (const row r : {row{57, 0, 57}, row{58, 0, 54}, row{90, 0, 54}, row{58, 1, 58}, row{90, 1, 90}}) {
    dvector x(1, r.n), g(1, r.n);
    fill(x, g);
    printed.clear();
    fmmdisp(x, g, r.n, r.scroll_flag, 0);
    EXPECT_EQ(entries(printed), r.shown) << r.n << " scroll " << r.scroll_flag;
  }
}

TEST_F(ProgressTable, DecimalsShrinkWithMagnitude) {
  struct row {
    double value;
    const char* entry;
  };
  // The value field stays nine characters wide: five decimals for -99.9, four for 123.456, three
  // for 1234.5678, two for 12345.678.
  const row rows[] = {
      {-99.9, "  1-99.90000  1.00000e+00"},     {123.456, "  1 123.4560  1.00000e+00"},
      {-999.5, "  1-999.5000  1.00000e+00"},    {1234.5678, "  1 1234.568  1.00000e+00"},
      {12345.678, "  1 12345.68  1.00000e+00"}, {std::nan(""), "  1      nan  1.00000e+00"},
  };
  for (const row& r : rows) {
    dvector x(1, 1), g(1, 1);
    x(1) = r.value;
    g(1) = 1.0;
    printed.clear();
    fmmdisp(x, g, 1, 1, 0);
    EXPECT_EQ(printed, std::string(header) + r.entry + " |\n") << r.value;
  }
}

TEST_F(ProgressTable, QuietFlagOrNoHookPrintsNothing) {
  dvector x(1, 3), g(1, 3);
  fill(x, g);
  fmmdisp(x, g, 3, 1, 1);
  fmmdisp(x.get_v(), g.get_v(), 3, 1, 1);
  EXPECT_EQ(printed, "");
  // Without a hook nothing can reach the collected text, so this half shows that neither form
  // calls through the null pointer.
  ad_printf = nullptr;
  fmmdisp(x, g, 3, 1, 0);
  fmmdisp(x.get_v(), g.get_v(), 3, 1, 0);
  EXPECT_EQ(printed, "");
}

TEST_F(ProgressTable, PointerFormShowsValuesOnly) {
  const double values[] = {0.0, 1.5, -250.25, 20000.0, 3.0};  // x[1..4]
  // Element 0 is skipped, so the first entry is 1.5. The null gradient leaves blanks of the usual
  // width, which keeps the separators aligned.
  fmmdisp(values, nullptr, 4, 1, 0);
  EXPECT_EQ(printed,
            "Var   Value               |Var   Value               |Var   Value               \n"
            "  1  1.50000              |  2-250.2500             |  3 20000.00            \n"
            "  4  3.00000              |\n");
}
